// A call that blocks for ever fails the test instead of hanging the suite.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

// Ends the process with a message when the scope is not left within half a minute.
class HangGuard {
public:
    explicit HangGuard(std::string what);
    ~HangGuard();
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;

private:
    std::mutex FMutex;
    std::condition_variable FLeft;
    bool FDone = false;
    std::string FWhat;
    std::thread FThread;
};
