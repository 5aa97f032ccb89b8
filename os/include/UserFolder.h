// The folder private to this user where the single-instance lock lives, and anything else that
// must be this user's alone.
#pragma once

#include "Fd.h"

#include <string>

namespace os {

// Opens the folder and returns its descriptor, or none with errno set: $XDG_RUNTIME_DIR when it is
// the user's own and its mode lets the user make entries in it (not so a 0500 folder), else
// "korvane" in the user's state folder ($XDG_STATE_HOME, or ~/.local/state), made 0700 as
// needed; never a folder others share, such as /tmp. When `path` is given it receives the
// folder's path on success (which may be long: mind a socket path's limit).
TFd OpenUserFolder(std::string* path = nullptr);

} // namespace os
