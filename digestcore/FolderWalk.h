// Every regular file below a folder, as `find DIR -type f | LC_ALL=C sort` lists them: hidden
// ones too, symbolic links never followed (to files or to folders: no loops, no leaving the
// tree, no file twice), devices, FIFOs and sockets left out, a folder that cannot be read
// counted and passed over.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace digestcore {

struct WalkResult {
    // Folders that could not be opened or read to their end, the root included; the first of
    // them in the walk's order.
    std::size_t Unreadable = 0;
    std::string FirstUnreadable;
    // The walk ended because `found` said so.
    bool Stopped = false;
};

// Calls `found` with the path of every regular file below `root` (absolute or not, bytes as
// they are), in byte order of the whole path, as soon as the walk reaches it; `found` returns
// false to end the walk there, and so does `proceed`, asked before each folder is read (a tree
// of folders alone has no file to stop at). A `root` that is a regular file itself is the one file
// found; a link, device, FIFO or socket gives none. A trailing '/' of `root` is dropped from the
// paths. Each folder is opened through the one above it, none through a link, so a folder renamed
// or swapped for a link while the walk runs cannot lead it elsewhere. One descriptor is held
// for each level of the folder being read.
WalkResult WalkFolder(
    const std::string& root, const std::function<bool(std::string path)>& found,
    const std::function<bool()>& proceed = [] { return true; });

} // namespace digestcore
