/*
 * Opens a per-user file named by a hash of the lock name and lets flock decide who holds it. The
 * lock lasts only while the descriptor in TLock::File is open, so the caller keeps the TLock for
 * as long as it needs the lock.
 */
#include "Lock.h"

#include "NameHash.h"
#include "UserFolder.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

namespace os {

namespace {

TLock Failed(int error) {
    TLock lock;
    // A Failed result thus never carries 0, which would read as success.
    lock.Error = error != 0 ? error : EIO;
    return lock;
}

TFd OpenLockFile(int folder, std::string_view name) {
    TFd fd(::openat(folder, LockFileName(name).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC,
                    0600));
    if (!fd.Valid())
        return fd;
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        // This value survives the closing of `fd`, which restores errno, and reaches Failed in
        // TakeLock.
        errno = EINVAL;
        return TFd();
    }
    return fd;
}

} // namespace

std::string LockFileName(std::string_view lockName) {
    return "korvane-" + NameHash(lockName) + ".lock";
}

TLock TakeLock(std::string_view lockName) {
    const TFd folder = OpenUserFolder();
    if (!folder.Valid())
        return Failed(errno);
    TLock lock;
    lock.File = OpenLockFile(folder.Get(), lockName);
    if (!lock.File.Valid())
        return Failed(errno);
    if (::flock(lock.File.Get(), LOCK_EX | LOCK_NB) == 0) {
        lock.State = LockState::Held;
        return lock;
    }
    if (errno == EWOULDBLOCK) {
        lock.State = LockState::HeldElsewhere;
        return lock;
    }
    return Failed(errno);
}

int ReleaseLock(int fd) {
    return ::flock(fd, LOCK_UN) == 0 ? 0 : (errno != 0 ? errno : EIO);
}

} // namespace os
