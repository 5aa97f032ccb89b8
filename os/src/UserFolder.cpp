// The folder private to this user that the single-instance lock lives in. It is never in a
// folder that others share: a folder someone else made there first, or a link in its place,
// would let them hold the lock or switch the guard off.
#include "UserFolder.h"

#include "FileSystem.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace os {

namespace {

bool IsAbsolute(const char* path) {
    return path != nullptr && path[0] == '/';
}

TFd Refuse(int error) {
    errno = error;
    return TFd();
}

bool OwnAndPrivate(const struct stat& st) {
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && !(st.st_mode & (S_IWGRP | S_IWOTH));
}

// Whether others can neither put a new entry into `folder` nor take away the user's entry
// there: the folder belongs to the user or root, and nobody else may write to it, or it is
// sticky and the entry belongs to the user or root.
bool Holds(const struct stat& folder, uid_t entryOwner) {
    const uid_t me = ::geteuid();
    if (folder.st_uid != me && folder.st_uid != 0)
        return false;
    if (!(folder.st_mode & (S_IWGRP | S_IWOTH)))
        return true;
    return (folder.st_mode & S_ISVTX) && (entryOwner == me || entryOwner == 0);
}

// Whether nobody but this user and root can change what `folder` and the user's entries in
// it are, all the way up to the root.
bool NobodyElseCanReplace(int folder) {
    uid_t entryOwner = ::geteuid(); // the entries below are the user's own, checked as made
    TFd fd(::openat(folder, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    for (int depth = 0; fd.Valid() && depth < 4096; ++depth) {
        struct stat here {
        }, up{};
        TFd parent(::openat(fd.Get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        const bool ok = parent.Valid() && ::fstat(fd.Get(), &here) == 0 &&
                        ::fstat(parent.Get(), &up) == 0 && Holds(here, entryOwner);
        fd = std::move(parent);
        if (!ok)
            break;
        if (here.st_dev == up.st_dev && here.st_ino == up.st_ino)
            return true; // the root
        entryOwner = here.st_uid;
    }
    return false;
}

// Whether the user can make entries in the open folder `fd`. Its mode must say so, not only
// the kernel, so that the folder chosen does not hang on privileges the process happens to
// have (root may write a 0500 folder).
bool OwnerCanWrite(int fd, const struct stat& st) {
    constexpr mode_t Needed = S_IWUSR | S_IXUSR;
    return (st.st_mode & Needed) == Needed && ::faccessat(fd, ".", W_OK | X_OK, AT_EACCESS) == 0;
}

// Opens `path` as a folder only if it is this user's own, the user can make the lock in it and
// nobody else may write into it; a symbolic link is not followed. Returns the descriptor, or
// none with errno set.
TFd OpenOwnFolder(const std::string& path) {
    TFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.Valid())
        return fd;
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0 || !OwnAndPrivate(st) || !OwnerCanWrite(fd.Get(), st) ||
        !NobodyElseCanReplace(fd.Get()))
        return Refuse(EACCES);
    return fd;
}

// Opens, making it 0700 when missing, the folder `name` inside `parent`; it must be the
// user's own and private, and a link is not followed.
TFd OpenOwnChild(int parent, const std::string& name) {
    if (::mkdirat(parent, name.c_str(), 0700) != 0 && errno != EEXIST)
        return TFd();
    TFd fd(::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.Valid())
        return fd;
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0 || !OwnAndPrivate(st))
        return Refuse(EACCES);
    return fd;
}

// The user's state folder: $XDG_STATE_HOME when set to an absolute path, else ~/.local/state,
// the home taken from $HOME or, failing that, the user database.
bool StateBase(std::string& base, std::vector<std::string>& below) {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (IsAbsolute(state)) {
        base = state;
        below = {};
        return true;
    }
    const std::string home = HomeFolder();
    if (!IsAbsolute(home.c_str()))
        return false;
    base = home;
    below = {".local", "state"};
    return true;
}

// <state folder>/korvane, each folder below the base made as needed and checked as it is
// entered, and the base itself somewhere only the user can change.
TFd OpenStateFolder(std::string* out) {
    std::string path;
    std::vector<std::string> below;
    if (!StateBase(path, below))
        return Refuse(ENOENT);
    TFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Valid() && !NobodyElseCanReplace(fd.Get()))
        return Refuse(EACCES);
    below.push_back("korvane");
    for (const std::string& name : below) {
        if (!fd.Valid())
            return fd;
        TFd next = OpenOwnChild(fd.Get(), name);
        const int error = errno;
        fd = std::move(next);
        errno = error;
        path += "/" + name;
    }
    if (fd.Valid() && out != nullptr)
        *out = path;
    return fd;
}

} // namespace

TFd OpenUserFolder(std::string* path) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (IsAbsolute(runtime)) {
        TFd fd = OpenOwnFolder(runtime);
        if (fd.Valid()) {
            if (path != nullptr)
                *path = runtime;
            return fd;
        }
    }
    return OpenStateFolder(path);
}

} // namespace os
