#include "HashBehind.h"

#include <pthread.h>

namespace digestcore {

HashBehind::HashBehind(Hash hash) : FHash(std::move(hash)), FThread([this] { Work(); }) {}

// Hashing a block takes a millisecond at most, so the join is short.
HashBehind::~HashBehind() {
    {
        const std::lock_guard lock(FMutex);
        FStop = true;
    }
    FChanged.notify_all();
    FThread.join();
}

void HashBehind::Hand(const unsigned char* data, std::size_t size) {
    {
        const std::lock_guard lock(FMutex);
        FData = data;
        FSize = size;
    }
    FChanged.notify_all();
}

void HashBehind::Wait() {
    std::unique_lock lock(FMutex);
    FChanged.wait(lock, [this] { return FData == nullptr; });
}

void HashBehind::Work() {
    // Told apart from the readers in a debugger or a profile.
    ::pthread_setname_np(::pthread_self(), "korvane-hasher");
    std::unique_lock lock(FMutex);
    for (;;) {
        FChanged.wait(lock, [this] { return FData != nullptr || FStop; });
        if (!FData)
            return;
        const unsigned char* data = FData;
        const std::size_t size = FSize;
        lock.unlock();
        FHash(data, size);
        lock.lock();
        FData = nullptr;
        FChanged.notify_all();
    }
}

} // namespace digestcore
