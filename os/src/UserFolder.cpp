// The folder private to this user that the single-instance lock lives in. It is never in a
// folder that others share: a folder someone else made there first, or a link in its place,
// would let them hold the lock or switch the guard off.
#include "UserFolder.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

bool IsAbsolute(const char* path) {
    return path != nullptr && path[0] == '/';
}

int Refuse(int fd, int error) {
    ::close(fd);
    errno = error;
    return -1;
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
    int fd = ::openat(folder, ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (int depth = 0; fd >= 0 && depth < 4096; ++depth) {
        struct stat here {
        }, up{};
        const int parent = ::openat(fd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
        const bool ok = parent >= 0 && ::fstat(fd, &here) == 0 && ::fstat(parent, &up) == 0 &&
                        Holds(here, entryOwner);
        ::close(fd);
        fd = parent;
        if (!ok)
            break;
        if (here.st_dev == up.st_dev && here.st_ino == up.st_ino) {
            ::close(fd);
            return true; // the root
        }
        entryOwner = here.st_uid;
    }
    if (fd >= 0)
        ::close(fd);
    return false;
}

// Opens `path` as a folder only if it is this user's own and nobody else may write into it;
// a symbolic link is not followed. Returns the descriptor, or -1 with errno set.
int OpenOwnFolder(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !OwnAndPrivate(st) || !NobodyElseCanReplace(fd))
        return Refuse(fd, EACCES);
    return fd;
}

// Opens, making it 0700 when missing, the folder `name` inside `parent`; it must be the
// user's own and private, and a link is not followed.
int OpenOwnChild(int parent, const std::string& name) {
    if (::mkdirat(parent, name.c_str(), 0700) != 0 && errno != EEXIST)
        return -1;
    const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !OwnAndPrivate(st))
        return Refuse(fd, EACCES);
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
    const char* home = std::getenv("HOME");
    if (!IsAbsolute(home)) {
        const passwd* user = ::getpwuid(::geteuid());
        home = user != nullptr ? user->pw_dir : nullptr;
    }
    if (!IsAbsolute(home))
        return false;
    base = home;
    below = {".local", "state"};
    return true;
}

// <state folder>/korvane, each folder below the base made as needed and checked as it is
// entered, and the base itself somewhere only the user can change.
int OpenStateFolder(std::string* out) {
    std::string path;
    std::vector<std::string> below;
    if (!StateBase(path, below)) {
        errno = ENOENT;
        return -1;
    }
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0 && !NobodyElseCanReplace(fd))
        return Refuse(fd, EACCES);
    below.push_back("korvane");
    for (const std::string& name : below) {
        if (fd < 0)
            return -1;
        const int next = OpenOwnChild(fd, name);
        const int error = errno;
        ::close(fd);
        errno = error;
        fd = next;
        path += "/" + name;
    }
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
    return OpenStateFolder(path);
}
