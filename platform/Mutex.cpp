// The named mutex over the single-instance lock of os/ (Lock.h): the handle carries the lock's
// descriptor, GetLastError the lock's errno values.
#include "Mutex.h"

#include "Lock.h"

#include <cerrno>
#include <cstdint>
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

} // namespace

// The lock stands for the mutex's existence, so it is taken whatever bInitialOwner says; the
// security attributes have no counterpart. An unnamed mutex is never shared, so it is refused.
HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL, LPCSTR lpName) {
    if (lpName == nullptr) {
        Fail(EINVAL);
        return nullptr;
    }
    os::TLock lock = os::TakeLock(lpName);
    switch (lock.State) {
    case os::LockState::Held:
        LastError = ERROR_SUCCESS;
        return ToHandle(lock.File.Release(), true);
    case os::LockState::HeldElsewhere:
        LastError = ERROR_ALREADY_EXISTS;
        return ToHandle(lock.File.Release(), false);
    case os::LockState::Failed:
        break;
    }
    Fail(lock.Error);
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
    const int error = HandleOwnsLock(hMutex) ? os::ReleaseLock(fd) : EPERM;
    const bool released = error == 0;
    if (!released)
        Fail(error);
    ::close(fd);
    return released ? TRUE : FALSE;
}
