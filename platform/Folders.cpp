/*
 * Passes folder queries straight through to the os namespace's functions.
 */
#include "Folders.h"

#include "FileSystem.h"

bool DirectoryWritable(const std::string& dir) {
    return os::DirectoryWritable(dir);
}

std::string HomeFolder() {
    return os::HomeFolder();
}
