// A folder walked on a thread of its own (WalkFolder), its files handed to the window's thread
// in pieces as they are found, so a batch can begin with the first file while the walk goes on.
#pragma once

#include "FolderWalk.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace digestcore {

class FolderFeed {
public:
    // Starts walking `root`. `wake` runs on the walk's thread whenever files are waiting that
    // nobody has been told of since the last Take, and once when the walk ends; it must only
    // post a message, and it is never called once the destructor has returned.
    FolderFeed(std::string root, std::function<void()> wake);
    // Ends the walk at the next file or folder it reaches and waits for its thread.
    ~FolderFeed();
    FolderFeed(const FolderFeed&) = delete;
    FolderFeed& operator=(const FolderFeed&) = delete;

    // Moves the files found since the last call to the end of `paths`; true while the walk
    // goes on, false once every file is in `paths`. One thread takes.
    bool Take(std::vector<std::string>& paths);
    // How the walk ended; meaningful once Take returned false.
    const WalkResult& Result() const { return FResult; }

private:
    void Run(const std::string& root);
    bool Found(std::string path);

    std::function<void()> FWake;
    std::atomic<bool> FStop{false};
    std::mutex FMutex;
    std::vector<std::string> FFound; // under FMutex
    bool FTold = false;              // under FMutex: `wake` ran since the last Take
    bool FDone = false;              // under FMutex: FResult is written
    WalkResult FResult;
    std::thread FThread; // last: it starts once everything above is ready
};

} // namespace digestcore
