// The folder private to this user that the single-instance lock lives in.
#include "UserFolder.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsAbsolute(const char* path) {
    return path != nullptr && path[0] == '/';
}

// Opens `path` as a folder only if it is this user's own and nobody else may write into it;
// a symbolic link is not followed. Returns the descriptor, or -1 with errno set.
int OpenOwnFolder(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH))) {
        ::close(fd);
        errno = EACCES;
        return -1;
    }
    return fd;
}

// The per-user folder made when there is no usable runtime folder: under $TMPDIR or /tmp,
// named with the uid, created 0700. One that someone else made first is refused by the checks.
int OpenFallbackFolder(std::string* out) {
    const char* tmp = std::getenv("TMPDIR");
    const std::string base = IsAbsolute(tmp) ? tmp : "/tmp";
    const std::string path = base + "/korvane-" + std::to_string(::geteuid());
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return -1;
    const int fd = OpenOwnFolder(path);
    if (fd >= 0 && out != nullptr)
        *out = path;
    return fd;
}

} // namespace

int OpenUserFolder(std::string* path) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (IsAbsolute(runtime)) {
        const int fd = OpenOwnFolder(runtime);
        if (fd >= 0) {
            if (path != nullptr)
                *path = runtime;
            return fd;
        }
    }
    return OpenFallbackFolder(path);
}

