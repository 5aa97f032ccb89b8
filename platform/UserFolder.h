// The folder private to this user where the single-instance lock lives, and anything else that
// must be this user's alone. Platform-internal.
#pragma once

#include <string>

// Opens the folder (a runtime folder that is the user's own, else a per-user folder the program
// makes) and returns its descriptor, or -1 with errno set. When `path` is given it receives the
// folder's path on success.
int OpenUserFolder(std::string* path = nullptr);
