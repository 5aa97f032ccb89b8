/*
 * A watchdog thread waits up to thirty seconds for the flag; the destructor sets it under the
 * mutex, wakes the thread and joins it, else the process aborts.
 */
#include "HangGuard.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

HangGuard::HangGuard(std::string what)
    : FWhat(std::move(what)), FThread([this] {
          std::unique_lock lock(FMutex);
          if (!FLeft.wait_for(lock, std::chrono::seconds(30), [this] { return FDone; })) {
              std::fprintf(stderr, "%s did not return: it blocked\n", FWhat.c_str());
              std::abort();
          }
      }) {}

HangGuard::~HangGuard() {
    {
        std::lock_guard lock(FMutex);
        FDone = true;
    }
    FLeft.notify_one();
    FThread.join();
}
