// A thread that hashes the blocks of a large file one at a time while its reader reads the
// next one: the copy out of the page cache then costs the reader's core, not the hashing's.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>

namespace digestcore {

class HashBehind {
public:
    using Hash = std::function<void(const unsigned char* data, std::size_t size)>;

    // Starts the thread, which calls `hash` on every block handed to it, in order. Throws
    // std::system_error when no thread can be started.
    explicit HashBehind(Hash hash);
    // Waits for the block at hand, if any, to be hashed, and ends the thread. It never waits on
    // a read: only the owner reads, so a read that hangs holds up the owner alone.
    ~HashBehind();
    HashBehind(const HashBehind&) = delete;
    HashBehind& operator=(const HashBehind&) = delete;

    // Hands a block over. The one handed before must be done (Wait()), and `data` stays
    // untouched by the owner until the next Wait() returns.
    void Hand(const unsigned char* data, std::size_t size);
    // Returns once the block handed last has been hashed, and with it whatever `hash` wrote
    // is visible to the owner's thread.
    void Wait();

private:
    void Work();

    const Hash FHash;
    std::mutex FMutex;
    std::condition_variable FChanged;
    const unsigned char* FData = nullptr; // under FMutex: the block handed and not yet hashed
    std::size_t FSize = 0;                // under FMutex
    bool FStop = false;                   // under FMutex
    std::thread FThread;                  // last: started once the members above are made
};

} // namespace digestcore
