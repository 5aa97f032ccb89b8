/*
 * Counts this process's descriptors through /proc/self/fd, including the one the listing itself
 * opens.
 */
#include "Descriptors.h"

#include <filesystem>
#include <iterator>

std::size_t OpenDescriptorCount() {
    namespace fs = std::filesystem;
    const fs::directory_iterator fds("/proc/self/fd");
    return static_cast<std::size_t>(std::distance(fs::begin(fds), fs::end(fds)));
}
