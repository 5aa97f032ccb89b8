// Writing a whole file so that a failure never costs the user the file that was there.
#pragma once

#include <string>

// Writes `bytes` to a new file beside `path` and renames it over `path` once it is safely on
// disk. Where `path` is a symbolic link, the file it names is replaced and the link stays.
// A new file gets 0666 less the umask; a replaced file keeps its mode.
// Throws Exception "Cannot create file <path>" when the file cannot be made or put in place,
// and "Stream write error" when its bytes cannot all be written; either way an existing file
// is left exactly as it was and nothing of the attempt remains on disk.
void WriteFileAtomic(const std::string& path, const std::string& bytes);
