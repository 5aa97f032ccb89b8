// Where a file named by a path is to be written: an open folder and a name inside it, found
// the way the kernel would let this user find it. Internal to os/; its tests read it.
#pragma once

#include "Fd.h"

#include <string>

namespace os {

struct TSavePlace {
    TFd Folder; // opened for use as the base of the *at calls only (O_PATH)
    std::string Name;
};

// Splits `path` into its folder and last name and opens the folder; while the name is a
// symbolic link that the user may follow there, goes on to what it names. A link the user may
// not follow, too long a chain, a name that can only be a folder ("x/", ".", "..") or a folder
// that cannot be opened gives false with errno set.
bool FindSavePlace(const std::string& path, TSavePlace& place);

// The protected-symlinks rule: in a folder that is sticky and writable by everyone, a link is
// followed only when it belongs to the one following it or to the folder's owner.
bool MayFollowLink(unsigned folderMode, unsigned folderOwner, unsigned linkOwner,
                   unsigned follower);

// The protected-regular rule: in a folder that is sticky and writable by others than its owner
// (its group or everyone), an existing regular file is written over only when it belongs to the
// writer or to the folder's owner; anybody else's file there may have been planted to catch it.
bool MayWriteOver(unsigned folderMode, unsigned folderOwner, unsigned fileOwner, unsigned writer);

// Whether a folder of mode `folderMode` is sticky and writable by others than its owner.
bool SharedStickyFolder(unsigned folderMode);

} // namespace os
