// The single-instance lock: an exclusive flock() on a file in the user's own folder. The kernel
// drops the lock with the last descriptor, so a copy that crashes or is killed never leaves a
// stale lock behind, and another user can neither hold nor fake ours.
#pragma once

#include "Fd.h"

#include <string>
#include <string_view>

namespace os {

// The lock file's name for a lock name: "korvane-" + NameHash(name) + ".lock".
std::string LockFileName(std::string_view lockName);

enum class LockState {
    Held,          // this descriptor holds the lock
    HeldElsewhere, // another descriptor holds it; this one is open on the same file
    Failed,        // no lock file could be opened or locked; Error says why
};

struct TLock {
    TFd File;
    LockState State = LockState::Failed;
    int Error = 0; // an errno value when Failed
};

// Opens (making it 0600 as needed) the lock file for `lockName` in the user's own folder and
// tries to take the lock without waiting. Whatever else stands under the file's name (a link, a
// FIFO, a folder) is refused, not used.
TLock TakeLock(std::string_view lockName);

// Gives the lock held through `fd` back; 0, or the errno value of the failure.
int ReleaseLock(int fd);

} // namespace os
