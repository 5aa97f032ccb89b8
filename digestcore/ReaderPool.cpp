#include "ReaderPool.h"

#include "ReadRule.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <limits>
#include <pthread.h>

namespace digestcore {

namespace {

using Clock = std::chrono::steady_clock;

// A job that is not paced reports its progress at most this often: half a display frame, so
// the gauge still moves with every frame while a file is read, and a small file costs its
// owner one message.
constexpr auto ReportInterval = std::chrono::milliseconds(8);

constexpr std::uint64_t Inverted(std::uint64_t rank) {
    return std::numeric_limits<std::uint64_t>::max() - rank;
}

} // namespace

struct ReaderPool::Job {
    JobId id = 0;
    std::uint64_t rank = 0;
    std::string path;
    Algorithms algorithms;
    std::unique_ptr<FileDigest> file;
    bool paced = false;
    // Set under the pool's lock, read after every chunk without it.
    std::atomic<bool> cancelled{false};
    bool resumed = false;     // under the pool's lock
    bool queued = true;       // under the pool's lock
    bool opened = false;      // under the pool's lock: held by a reader from Admit to Retire
    QueueKey key{};           // under the pool's lock: its place when it was taken
    Device* device = nullptr; // under the pool's lock: the turn it took
    // The reader's own from here on.
    ReadReport report;
    unsigned char lastValue = 0;
    bool reported = false;
    Clock::time_point lastReport;
};

ReaderPool::ReaderPool(unsigned readers, Sink sink)
    : FSink(std::move(sink)), FCores(UsableCores()) {
    if (readers == 0)
        readers = std::min<unsigned>(ParallelReads(FCores, Storage::SolidState),
                                     static_cast<unsigned>(MaxBytesInFlight / BufferSize));
    FThreads.reserve(readers);
    for (unsigned i = 0; i < readers; ++i)
        FThreads.emplace_back([this] { Work(); });
}

ReaderPool::~ReaderPool() {
    {
        const std::lock_guard lock(FMutex);
        FStopping = true;
        for (auto& [id, job] : FJobs)
            job->cancelled = true;
    }
    FWork.notify_all();
    FChanged.notify_all();
    for (std::thread& thread : FThreads)
        thread.join();
}

JobId ReaderPool::Submit(std::string path, std::uint64_t rank, Algorithms algorithms) {
    std::vector<std::string> paths;
    paths.push_back(std::move(path));
    return Submit(std::move(paths), rank, algorithms);
}

// One lock and one wake-up for the lot: the window's thread hands names over in bursts, and
// each taking of the lock may find a reader holding it.
JobId ReaderPool::Submit(std::vector<std::string> paths, std::uint64_t rank,
                         Algorithms algorithms) {
    std::vector<std::shared_ptr<Job>> jobs;
    jobs.reserve(paths.size());
    for (std::string& path : paths) {
        auto& job = jobs.emplace_back(std::make_shared<Job>());
        job->path = std::move(path);
        job->algorithms = algorithms;
        job->rank = rank;
    }
    return Enqueue(std::move(jobs));
}

JobId ReaderPool::Submit(std::unique_ptr<FileDigest> file, std::uint64_t rank, bool paced) {
    auto job = std::make_shared<Job>();
    job->file = std::move(file);
    job->rank = rank;
    job->paced = paced;
    std::vector<std::shared_ptr<Job>> jobs;
    jobs.push_back(std::move(job));
    return Enqueue(std::move(jobs));
}

JobId ReaderPool::Enqueue(std::vector<std::shared_ptr<Job>> jobs) {
    JobId first = 0;
    {
        const std::lock_guard lock(FMutex);
        first = FNextId;
        for (std::shared_ptr<Job>& job : jobs) {
            const JobId id = job->id = FNextId++;
            FQueue.emplace(QueueKey{Inverted(job->rank), id}, job);
            FJobs.emplace(id, std::move(job));
        }
        FQueued = FQueue.size();
    }
    if (jobs.size() == 1)
        FWork.notify_one();
    else
        FWork.notify_all();
    return first;
}

void ReaderPool::Resume(JobId id) {
    {
        const std::lock_guard lock(FMutex);
        const auto it = FJobs.find(id);
        if (it == FJobs.end())
            return;
        it->second->resumed = true;
    }
    FChanged.notify_all();
}

// A queued job goes to the front, so that its Stopped report does not wait behind other files.
void ReaderPool::Cancel(JobId id) {
    {
        const std::lock_guard lock(FMutex);
        const auto it = FJobs.find(id);
        if (it == FJobs.end())
            return;
        Job& job = *it->second;
        job.cancelled = true;
        if (job.queued && FQueue.erase(QueueKey{Inverted(job.rank), id}) == 1) {
            job.rank = std::numeric_limits<std::uint64_t>::max();
            FQueue.emplace(QueueKey{0, id}, it->second);
        }
    }
    FChanged.notify_all();
}

void ReaderPool::CancelAll() {
    {
        const std::lock_guard lock(FMutex);
        for (auto& [id, job] : FJobs)
            job->cancelled = true;
    }
    FChanged.notify_all();
}

void ReaderPool::WaitIdle() {
    std::unique_lock lock(FMutex);
    FChanged.wait(lock, [this] { return FJobs.empty(); });
}

void ReaderPool::Wait(JobId id) {
    std::unique_lock lock(FMutex);
    FChanged.wait(lock, [&] { return !FJobs.contains(id); });
}

unsigned ReaderPool::MostOpen() const {
    const std::lock_guard lock(FMutex);
    return FMostOpen;
}

void ReaderPool::Work() {
    // Told apart from the window's thread in a debugger or a profile.
    ::pthread_setname_np(::pthread_self(), "korvane-reader");
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock lock(FMutex);
            FWork.wait(lock, [this] { return FStopping || !FQueue.empty(); });
            if (FStopping)
                return;
            job = std::move(FQueue.begin()->second);
            job->key = FQueue.begin()->first;
            FQueue.erase(FQueue.begin());
            FQueued = FQueue.size();
            FOpening.insert(job->key);
            job->queued = false;
        }
        Run(*job);
        if (!job->opened) {
            const std::lock_guard lock(FMutex);
            FOpening.erase(job->key);
            FJobs.erase(job->id);
        }
        FChanged.notify_all();
    }
}

void ReaderPool::Run(Job& job) {
    if (job.cancelled) {
        job.file.reset();
        Report(job, ReadReport::State::Stopped, false);
        return;
    }
    // A named file is opened here, in a digest of the reader's own; an open one came with its
    // job.
    FileDigest named;
    FileDigest& file = job.file ? *job.file : named;
    if (!job.file && !named.Open(job.path.c_str(), job.algorithms)) {
        Report(job, ReadReport::State::NotOpened, false);
        return;
    }
    const bool turn = Admit(job, file);
    const ReadOutcome outcome = turn ? Read(job, file) : ReadOutcome::Stopped;
    if (outcome == ReadOutcome::Complete)
        file.Hex(job.report.hex);
    file.Close();
    job.file.reset();
    static constexpr ReadReport::State states[] = {
        ReadReport::State::Complete, ReadReport::State::Failed, ReadReport::State::Stopped};
    Report(job, states[static_cast<int>(outcome)], true);
    Retire(job, turn);
}

ReadOutcome ReaderPool::Read(Job& job, FileDigest& file) {
    unsigned char buffer[BufferSize];
    job.lastReport = Clock::now();
    ReadCallbacks callbacks;
    callbacks.progress = [&](long long percentage) {
        const auto value = static_cast<unsigned char>(std::min(percentage, 100LL));
        if (value == job.lastValue)
            return;
        job.lastValue = value;
        job.report.values[job.report.count++] = value;
        if (!job.paced)
            return;
        Report(job, ReadReport::State::Reading, true);
        std::unique_lock lock(FMutex);
        FChanged.wait(lock, [&] { return job.resumed || job.cancelled; });
        job.resumed = false;
    };
    callbacks.proceed = [&] {
        if (!job.paced && (job.report.count > 0 || !job.reported) &&
            Clock::now() - job.lastReport >= ReportInterval)
            Report(job, ReadReport::State::Reading, true);
        return !job.cancelled.load(std::memory_order_relaxed);
    };
    return file.Read(buffer, callbacks);
}

// The file counts as held from here to Retire. The kind of storage is looked up once per
// device; its limit then says how many readers may read from it at once, and its turns go in
// the order the names were taken from the queue: a name taken earlier but still being opened
// may be for the same device, so a turn is kept for it too. Otherwise a later big file could be
// read through while the earlier small one, whose turn the window waits for, sits open. A paced
// read waits on whoever shows its values, who may wait on other reads: it takes no turn on its
// device, so that it never holds one while it waits.
bool ReaderPool::Admit(Job& job, const FileDigest& file) {
    std::unique_lock lock(FMutex);
    job.opened = true;
    FMostOpen = std::max(FMostOpen, ++FOpen);
    if (job.paced) {
        FOpening.erase(job.key);
        lock.unlock();
        FChanged.notify_all();
        return true;
    }
    auto it = FDevices.find(file.Device());
    if (it == FDevices.end()) {
        lock.unlock();
        const unsigned limit = ParallelReads(FCores, StorageOf(file.Descriptor()));
        lock.lock();
        it = FDevices.try_emplace(file.Device(), Device{limit, 0, {}}).first;
    }
    Device& slots = it->second;
    slots.waiting.insert(job.key);
    FOpening.erase(job.key);
    FChanged.notify_all();
    // Turns kept for the names ahead: those waiting here, and those whose device is not known.
    const auto ahead = [&](const std::set<QueueKey>& keys) {
        return static_cast<unsigned>(std::distance(keys.begin(), keys.lower_bound(job.key)));
    };
    FChanged.wait(lock, [&] {
        return job.cancelled || slots.active + ahead(slots.waiting) + ahead(FOpening) < slots.limit;
    });
    slots.waiting.erase(job.key);
    if (job.cancelled) {
        lock.unlock();
        FChanged.notify_all();
        return false;
    }
    ++slots.active;
    job.device = &slots;
    return true;
}

// The file is closed and its final report made: its place, its turn on its device and the job
// go together.
void ReaderPool::Retire(Job& job, bool turn) {
    const std::lock_guard lock(FMutex);
    --FOpen;
    if (turn && job.device)
        --job.device->active;
    FJobs.erase(job.id);
}

void ReaderPool::Report(Job& job, ReadReport::State state, bool opened) {
    job.report.job = job.id;
    job.report.state = state;
    job.report.opened = opened;
    job.report.prompt = job.paced || state == ReadReport::State::Reading ||
                        FQueued.load(std::memory_order_relaxed) == 0;
    FSink(job.report);
    job.report.count = 0;
    job.reported = true;
    job.lastReport = Clock::now();
}

} // namespace digestcore
