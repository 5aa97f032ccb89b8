// Names that a reader must not open: nothing there is a regular file, and opening some of them
// would block, or reach a device.
#pragma once

#include <string>
#include <vector>

struct RefusedName {
    const char* what;
    // Makes the name inside the folder given and returns its path; a failure fails the test.
    std::string (*make)(const std::string& dir);
};

// A folder, a missing file, a file removed before the call, a FIFO with no writer, a bound
// socket, a character device, a link to one, and a dangling link: each made under a name of
// its own, so one folder holds them all.
const std::vector<RefusedName>& RefusedNames();
