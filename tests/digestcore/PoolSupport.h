// What the reader pool's and the batch queue's tests share: a private folder of files, their
// digests as md5sum gives them, and a stand-in for the window's thread that runs the calls
// posted to it, as the window's event loop does.
#pragma once

#include "BatchQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class CoreFolder {
public:
    CoreFolder();
    ~CoreFolder();
    CoreFolder(const CoreFolder&) = delete;
    CoreFolder& operator=(const CoreFolder&) = delete;
    std::string Path(const std::string& name) const { return FDir + "/" + name; }
    // A file of `size` bytes drawn from `seed`.
    std::string Write(const std::string& name, std::size_t size, unsigned seed) const;
    // Mostly a hole, read at memory speed, with data at both ends.
    std::string WriteSparse(const std::string& name, long long size, unsigned seed) const;
    // `count` such files, "big0" on, each of `size` bytes: more than the readers read at once.
    std::vector<std::string> WriteBigOnes(int count, long long size) const;

private:
    std::string FDir;
};

std::string Md5sumHex(const std::string& path);
// Descriptors this process holds open on files under `folder`.
int OpenUnder(const std::string& folder);
// Returns once the pool's readers have held `count` files at once, or after `limit`.
void AwaitMostOpen(const digestcore::ReaderPool& pool, unsigned count, std::chrono::seconds limit);

// A door a reader's seam stops at until the test opens it: a read of a hung mount. Held by
// shared_ptr in the seam, so a reader the pool left behind still finds it when it goes on.
class Gate {
public:
    // On the reader's thread: waits until the gate is open.
    void Pass();
    void Open();
    // Waits, at most `limit`, until a reader stands at the gate or has passed it.
    bool AwaitReader(std::chrono::seconds limit);
    // Waits, at most `limit`, until a reader has passed it.
    bool AwaitPassed(std::chrono::seconds limit);

private:
    std::mutex FMutex;
    std::condition_variable FChanged;
    bool FOpen = false;
    bool FReached = false;
    bool FPassed = false;
};

// A reader seam for the test's scope: the read of each path that ends with one of `gates`'
// suffixes stops at its gate; the read of each that ends with `throwAt` throws std::bad_alloc
// ("" for none). Both end with the scope, the gates left shut opened.
class ReaderSeam {
public:
    using Gates = std::vector<std::pair<std::string, std::shared_ptr<Gate>>>;
    explicit ReaderSeam(Gates gates, std::string throwAt = "");
    ~ReaderSeam();
    ReaderSeam(const ReaderSeam&) = delete;
    ReaderSeam& operator=(const ReaderSeam&) = delete;

private:
    Gates FGates;
};

// The window's thread as the queue sees it: posted calls wait in a list until the test's
// thread dispatches them. `During` runs in every dispatch after the calls, as a handler would.
class TestHost : public digestcore::BatchHost {
public:
    void Post(std::function<void()> call) override;
    void ProcessMessages() override;
    void WaitMessage() override;
    bool Ending() const override { return FEnding; }
    void ShowReading() override { Log.push_back("reading"); }
    void ShowProgress(int percentage) override {
        Log.push_back(std::to_string(percentage));
        if (OnProgress)
            OnProgress();
    }

    std::function<void()> During;
    // Runs as the window's thread goes to sleep, before it waits.
    std::function<void()> OnWait;
    // Runs after each value is shown, as the gauge's repaint would.
    std::function<void()> OnProgress;
    bool FEnding = false;
    std::vector<std::string> Log;
    // The batches that showed themselves, in turn.
    std::vector<std::string> Shown;
    int Dispatches = 0;
    // No message came within a minute while the window slept: the program is made to end, so
    // that a lost report fails the test instead of hanging it.
    bool Starved = false;

private:
    void RunPosted(std::unique_lock<std::mutex>& lock);
    std::mutex FMutex;
    std::condition_variable FPosted;
    std::deque<std::function<void()>> FCalls;
};

// A batch that logs what the queue asks of it into the host's log, with rows that a test can
// remove.
class TestBatch : public digestcore::Batch {
public:
    TestBatch(TestHost& host, std::string name, std::vector<std::string> paths);
    std::size_t Count() const override { return FPaths.size(); }
    const std::string& Path(std::size_t index) const override { return FPaths[index]; }
    bool Begin(std::size_t index) override;
    bool Stands(std::size_t index) const override { return FStanding[index]; }
    digestcore::Algorithms DigestKinds(std::size_t index) const override {
        return Kinds.empty() ? digestcore::Algorithms() : Kinds.at(index);
    }
    void Finish(std::size_t index, const char* digest) override;
    // Kept apart from the log, whose entries the tests take in order.
    void Show() override { FHost.Shown.push_back(FName); }
    void End(std::size_t unreached) override;

    void Remove(std::size_t index) { FStanding[index] = false; }
    // The digest each name got, "" for one not read, "-" for one not finished.
    std::vector<std::string> Digests;
    // What each name is hashed in; MD5 for all while empty.
    std::vector<digestcore::Algorithms> Kinds;
    std::size_t Begun = 0;

private:
    TestHost& FHost;
    std::string FName;
    std::vector<std::string> FPaths;
    std::vector<bool> FStanding;
};

// The queue owns the batches it runs and drops each at its end; this hands it one that the test
// keeps, to look at afterwards.
std::unique_ptr<digestcore::Batch> Lend(digestcore::Batch& batch);
