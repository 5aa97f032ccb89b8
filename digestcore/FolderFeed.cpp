#include "FolderFeed.h"

#include <utility>

namespace digestcore {

FolderFeed::FolderFeed(std::string root, std::function<void()> wake)
    : FWake(std::move(wake)), FThread([this, root = std::move(root)] { Run(root); }) {}

FolderFeed::~FolderFeed() {
    FStop = true;
    FThread.join();
}

bool FolderFeed::Take(std::vector<std::string>& paths) {
    const std::lock_guard lock(FMutex);
    if (paths.empty())
        paths.swap(FFound);
    else
        std::move(FFound.begin(), FFound.end(), std::back_inserter(paths));
    FFound.clear();
    FTold = false;
    return !FDone;
}

bool FolderFeed::Found(std::string path) {
    bool tell = false;
    {
        const std::lock_guard lock(FMutex);
        FFound.push_back(std::move(path));
        tell = !std::exchange(FTold, true);
    }
    if (tell)
        FWake();
    return !FStop;
}

// The result is written before FDone under the lock, so the window's thread reads it only
// after the walk has let go of it.
void FolderFeed::Run(const std::string& root) {
    WalkResult result = WalkFolder(
        root, [this](std::string path) { return Found(std::move(path)); },
        [this] { return !FStop; });
    {
        const std::lock_guard lock(FMutex);
        FResult = std::move(result);
        FDone = true;
    }
    if (!FStop)
        FWake();
}

} // namespace digestcore
