// Questions about folders the program asks of the file system. Paths are bytes.
#pragma once

#include <string>

// True when this process may create files in the folder `dir`.
bool DirectoryWritable(const std::string& dir);

// The user's home folder: $HOME when it is an absolute path, else the account's; "" when
// neither is known.
std::string HomeFolder();
