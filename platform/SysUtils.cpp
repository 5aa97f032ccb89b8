/*
 * Formats integers and splits byte paths at the last slash; only the existence test asks the file
 * system.
 */
#include "SysUtils.h"

#include <sys/stat.h>

std::string IntToStr(long long value) {
    return std::to_string(value);
}

bool FileExists(const std::string& fileName) {
    struct stat st {};
    // stat follows symbolic links, so a dangling one gives false, as does a folder.
    return ::stat(fileName.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::string ExtractFilePath(const std::string& fileName) {
    const auto slash = fileName.rfind('/');
    // Keeps the slash: "/a/b" gives "/a/", "b" gives "".
    return slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
}

std::string ExtractFileName(const std::string& fileName) {
    const auto slash = fileName.rfind('/');
    return slash == std::string::npos ? fileName : fileName.substr(slash + 1);
}
