/*
 * Provides tests of the reader pool with files to read, a reference digest, and the means to hold,
 * fail and observe reads at chosen moments. Calls posted to the host wait in a queue under a mutex
 * and run on the thread that processes messages. A batch writes its begins, finishes and end to
 * the host's log in the order they happen. The seam installs a function in the pool that can stop
 * a read at a gate: AwaitReader tells that it is held, Open lets it go on, and AwaitPassed tells
 * that it has left.
 */
#include "PoolSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <linux/magic.h>
#include <new>
#include <random>
#include <sys/vfs.h>
#include <thread>
#include <unistd.h>

// In memory where the machine has tmpfs: files there are read in parallel, as the tests of
// files in flight need, and this machine's disk may be one that is read a file at a time.
CoreFolder::CoreFolder() {
    struct statfs fs {};
    const bool memory = ::statfs("/dev/shm", &fs) == 0 && fs.f_type == TMPFS_MAGIC;
    std::string pattern = memory ? "/dev/shm/korvane-pool.XXXXXX" : "/tmp/korvane-pool.XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr)
        FDir = pattern;
    EXPECT_FALSE(FDir.empty());
}

CoreFolder::~CoreFolder() {
    std::error_code ignored;
    // With an error code a failed removal is reported and not thrown; an exception leaving a
    // destructor would end the program.
    std::filesystem::remove_all(FDir, ignored);
}

std::string CoreFolder::Write(const std::string& name, std::size_t size, unsigned seed) const {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random() & 0xff);
    const std::string path = Path(name);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
    return path;
}

// Writes a random first block, a hole, and a last block filled with the seed's low byte. The size
// must be at least 4096: for 1048576 the tail goes to offset 1044480. Opening without O_TRUNC
// keeps the first block.
std::string CoreFolder::WriteSparse(const std::string& name, long long size, unsigned seed) const {
    const std::string path = Write(name, 4096, seed);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    EXPECT_EQ(::ftruncate(fd, size), 0);
    char tail[4096];
    std::fill(std::begin(tail), std::end(tail), static_cast<char>(seed));
    EXPECT_EQ(::pwrite(fd, tail, sizeof tail, size - 4096), 4096);
    ::close(fd);
    return path;
}

std::vector<std::string> CoreFolder::WriteBigOnes(int count, long long size) const {
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i)
        paths.push_back(WriteSparse("big" + std::to_string(i), size, static_cast<unsigned>(i)));
    return paths;
}

std::string Md5sumHex(const std::string& path) {
    FILE* pipe = ::popen(("md5sum -- '" + path + "'").c_str(), "r");
    if (pipe == nullptr)
        return "md5sum did not start";
    char line[64] = {};
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    const int status = ::pclose(pipe);
    return read && status == 0 ? std::string(line, 32) : "md5sum failed";
}

int OpenUnder(const std::string& folder) {
    int count = 0;
    DIR* fds = ::opendir("/proc/self/fd");
    if (fds == nullptr)
        return -1;
    while (const dirent* entry = ::readdir(fds)) {
        char target[4096];
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
        // readlink adds no terminating zero, hence the length n. The slash keeps /tmp/ab/x from
        // counting as under /tmp/a.
        if (n > 0 && std::string(target, static_cast<std::size_t>(n)).rfind(folder + "/", 0) == 0)
            ++count;
    }
    ::closedir(fds);
    return count;
}

// Returns in the same way on a timeout, so the caller must look at MostOpen itself.
void AwaitMostOpen(const digestcore::ReaderPool& pool, unsigned count, std::chrono::seconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (pool.MostOpen() < count && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
}

void TestHost::Post(std::function<void()> call) {
    {
        const std::lock_guard lock(FMutex);
        FCalls.push_back(std::move(call));
    }
    FPosted.notify_one();
}

// Takes the lock held and gives it back released. Each call is moved out and runs unlocked, so it
// may post again without blocking on the mutex; the loop then runs that call too.
void TestHost::RunPosted(std::unique_lock<std::mutex>& lock) {
    while (!FCalls.empty()) {
        std::function<void()> call = std::move(FCalls.front());
        FCalls.pop_front();
        lock.unlock();
        call();
        lock.lock();
    }
    lock.unlock();
    ++Dispatches;
    if (During)
        During();
}

void TestHost::ProcessMessages() {
    std::unique_lock lock(FMutex);
    RunPosted(lock);
}

void TestHost::WaitMessage() {
    if (OnWait)
        OnWait();
    std::unique_lock lock(FMutex);
    // The queue is checked before sleeping, so a call posted earlier is not missed. After a minute
    // with none, Starved is set instead of waiting on forever.
    if (!FPosted.wait_for(lock, std::chrono::minutes(1), [this] { return !FCalls.empty(); })) {
        Starved = true;
        FEnding = true;
    }
    RunPosted(lock);
}

// One condition variable serves all three flags, so each change wakes every waiter. The flags stay
// set, so an opened gate lets later readers straight through.
void Gate::Pass() {
    std::unique_lock lock(FMutex);
    FReached = true;
    FChanged.notify_all();
    FChanged.wait(lock, [this] { return FOpen; });
    FPassed = true;
    FChanged.notify_all();
}

void Gate::Open() {
    {
        const std::lock_guard lock(FMutex);
        FOpen = true;
    }
    FChanged.notify_all();
}

bool Gate::AwaitReader(std::chrono::seconds limit) {
    std::unique_lock lock(FMutex);
    return FChanged.wait_for(lock, limit, [this] { return FReached; });
}

bool Gate::AwaitPassed(std::chrono::seconds limit) {
    std::unique_lock lock(FMutex);
    return FChanged.wait_for(lock, limit, [this] { return FPassed; });
}

ReaderSeam::ReaderSeam(Gates gates, std::string throwAt) : FGates(gates) {
    digestcore::ReaderPool::ReadSeam = [gates, throwAt](const std::string& path) {
        // Every path ends with an empty string, so without the first test an empty throwAt would
        // make each read throw.
        if (!throwAt.empty() && path.ends_with(throwAt))
            throw std::bad_alloc();
        for (const auto& [suffix, gate] : gates)
            if (path.ends_with(suffix))
                gate->Pass();
    };
}

ReaderSeam::~ReaderSeam() {
    // The seam is taken away first, so that later reads find no gate; then the held ones are let
    // go.
    digestcore::ReaderPool::ReadSeam = nullptr;
    for (const auto& [suffix, gate] : FGates)
        gate->Open();
}

// Digests keeps "-" for a file never finished and "" for one finished without a digest. It needs
// the size of paths before the move, FStanding that of FPaths after it.
TestBatch::TestBatch(TestHost& host, std::string name, std::vector<std::string> paths)
    : Digests(paths.size(), "-"), FHost(host), FName(std::move(name)), FPaths(std::move(paths)),
      FStanding(FPaths.size(), true) {}

bool TestBatch::Begin(std::size_t index) {
    ++Begun;
    FHost.Log.push_back(FName + " begin " + std::to_string(index));
    return true;
}

void TestBatch::Finish(std::size_t index, const char* digest) {
    EXPECT_TRUE(FStanding[index]) << FName << " " << index << " finished after its removal";
    Digests[index] = digest ? digest : "";
    FHost.Log.push_back(FName + " finish " + std::to_string(index));
}

void TestBatch::End(std::size_t unreached) {
    FHost.Log.push_back(FName + " end" + (unreached ? " " + std::to_string(unreached) : ""));
}

namespace {

// Forwards each call to a batch it does not own, which must outlive it. A method added to Batch
// with a default body has to be forwarded here too, or the lent batch would not be asked.
class LentBatch : public digestcore::Batch {
public:
    explicit LentBatch(digestcore::Batch& batch) : FBatch(batch) {}
    std::size_t Count() const override { return FBatch.Count(); }
    const std::string& Path(std::size_t index) const override { return FBatch.Path(index); }
    bool Begin(std::size_t index) override { return FBatch.Begin(index); }
    bool Stands(std::size_t index) const override { return FBatch.Stands(index); }
    digestcore::Algorithms DigestKinds(std::size_t index) const override {
        return FBatch.DigestKinds(index);
    }
    void Finish(std::size_t index, const char* digest) override { FBatch.Finish(index, digest); }
    void Show() override { FBatch.Show(); }
    void End(std::size_t unreached) override { FBatch.End(unreached); }
    bool Growing() override { return FBatch.Growing(); }

private:
    digestcore::Batch& FBatch;
};

} // namespace

// Destroying the returned object leaves the batch alive, so its results can still be read.
std::unique_ptr<digestcore::Batch> Lend(digestcore::Batch& batch) {
    return std::make_unique<LentBatch>(batch);
}
