// Writing a whole file so that a failure never costs the user the file that was there.
#pragma once

#include <string>

namespace os {

enum class SaveError {
    None,
    CannotCreate, // the file could not be made or put in place
    WriteFailed,  // its bytes could not all be written
};

// Writes `bytes` to a new file in the folder of `path` and renames it over `path` once it is
// safely on disk; everything after the folder is opened works relative to it, so no path grows
// past what `path` itself is.
// Where `path` is a symbolic link, the file it names is replaced and the link stays, but only a
// link the user may follow there: in a sticky folder others may write to (such as /tmp), only
// a link that belongs to the user or to the folder's owner, as the kernel's protected-symlinks
// rule has it. Any other link is refused.
// Likewise, in such a folder (sticky, and its group or everyone may write to it) a regular
// file is replaced only when it belongs to the user or to the folder's owner, as the kernel's
// protected-regular rule has it; anybody else's is refused.
// The new file can be opened by nobody else until it is complete. A new file gets 0666 less the
// umask; a replaced file keeps its mode, and its owner and group where the user may set them,
// except that in a shared sticky folder the new file is always the user's. A file that does not
// keep the replaced file's owner loses the group's and others' write bits and the set-id bits.
// Where the folder cannot be written but the existing file can, the file is overwritten in
// place, once the new bytes are known to fit.
// On any error an existing file is left exactly as it was and nothing of the attempt remains on
// disk (an overwrite in place that fails after all holds part of the new bytes, as any plain
// overwrite would).
SaveError SaveFile(const std::string& path, const std::string& bytes);

} // namespace os
