// The named mutex as an exclusive flock() on a file in a folder only this user can write to.
// The kernel drops the lock with the last descriptor, so a copy that crashes or is killed
// never leaves a stale lock behind, and another user can neither hold nor fake ours.
#include "MutexFile.h"
#include "UserFolder.h"
#include "Windows.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Failures report their errno value; Linux's errno values all stay below ERROR_ALREADY_EXISTS,
// so a caller comparing against it alone is never misled.
thread_local DWORD LastError = ERROR_SUCCESS;

void Fail(int error) {
    LastError = static_cast<DWORD>(error != 0 ? error : EIO);
}

// The handle carries the descriptor and whether it holds the lock in its bits: nothing is
// allocated, so a copy that keeps its lock until it ends leaks nothing.
HANDLE ToHandle(int fd, bool owner) {
    const auto bits = (static_cast<std::uintptr_t>(fd) + 1) << 1 | (owner ? 1u : 0u);
    return reinterpret_cast<HANDLE>(bits);
}

int HandleFd(HANDLE handle) {
    return static_cast<int>((reinterpret_cast<std::uintptr_t>(handle) >> 1) - 1);
}

bool HandleOwnsLock(HANDLE handle) {
    return (reinterpret_cast<std::uintptr_t>(handle) & 1) != 0;
}

// Whatever else stands under the lock's name (a link, a FIFO, a folder) is refused, not used.
int OpenLockFile(int folder, std::string_view name) {
    const int fd = ::openat(folder, MutexFileName(name).c_str(),
                            O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

} // namespace

std::string NameHash(std::string_view name) {
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const char c : name) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3u;
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex(16, '0');
    for (int i = 15; i >= 0; --i, hash >>= 4)
        hex[static_cast<std::size_t>(i)] = digits[hash & 0xf];
    return hex;
}

std::string MutexFileName(std::string_view mutexName) {
    return "korvane-" + NameHash(mutexName) + ".lock";
}

// The lock stands for the mutex's existence, so it is taken whatever bInitialOwner says; the
// security attributes have no counterpart. An unnamed mutex is never shared, so it is refused.
HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL, LPCSTR lpName) {
    if (lpName == nullptr) {
        Fail(EINVAL);
        return nullptr;
    }
    const int folder = OpenUserFolder();
    if (folder < 0) {
        Fail(errno);
        return nullptr;
    }
    const int fd = OpenLockFile(folder, lpName);
    const int openError = errno;
    ::close(folder);
    if (fd < 0) {
        Fail(openError);
        return nullptr;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        LastError = ERROR_SUCCESS;
        return ToHandle(fd, true);
    }
    if (errno == EWOULDBLOCK) {
        LastError = ERROR_ALREADY_EXISTS;
        return ToHandle(fd, false);
    }
    Fail(errno);
    ::close(fd);
    return nullptr;
}

DWORD GetLastError() {
    return LastError;
}

// Either way the handle is spent afterwards: its descriptor is closed. Closing a descriptor
// that never got the lock leaves the other process's lock alone.
BOOL ReleaseMutex(HANDLE hMutex) {
    if (hMutex == nullptr) {
        Fail(EBADF);
        return FALSE;
    }
    const int fd = HandleFd(hMutex);
    const bool released = HandleOwnsLock(hMutex) && ::flock(fd, LOCK_UN) == 0;
    if (!released)
        Fail(HandleOwnsLock(hMutex) ? errno : EPERM);
    ::close(fd);
    return released ? TRUE : FALSE;
}
