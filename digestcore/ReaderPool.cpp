#include "ReaderPool.h"

#include "ReadRule.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <iterator>
#include <limits>
#include <map>
#include <mutex>
#include <pthread.h>
#include <set>
#include <shared_mutex>
#include <unordered_map>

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

// Waits on `changed` for `done`, for ever when `limit` is the longest there is.
template <typename Done>
bool WaitFor(std::condition_variable& changed, std::unique_lock<std::mutex>& lock,
             std::chrono::milliseconds limit, Done done) {
    if (limit == std::chrono::milliseconds::max()) {
        changed.wait(lock, done);
        return true;
    }
    return changed.wait_for(lock, limit, done);
}

using QueueKey = std::pair<std::uint64_t, JobId>; // (inverted rank, id)

struct Device {
    unsigned limit = 1;
    unsigned active = 0;
    std::set<QueueKey> waiting; // open, waiting for a turn
};

struct Job {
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
    bool opened = false;      // under the pool's lock: held by a reader from Admit to Release
    QueueKey key{};           // under the pool's lock: its place when it was taken
    Device* device = nullptr; // under the pool's lock: the turn it holds
    // The reader's own from here on.
    ReadReport report;
    unsigned char lastValue = 0;
    bool reported = false;
    bool ended = false; // its final report was made
    Clock::time_point lastReport;
};

} // namespace

std::function<void(const std::string& path)> ReaderPool::ReadSeam;

// Everything the readers touch. The pool object and every reader thread hold it, so a reader
// the pool left behind still finds it when its read returns.
struct ReaderPool::Core {
    Core(Sink sink, unsigned cores, unsigned readers)
        : sink(std::move(sink)), seam(ReadSeam), cores(cores), live(readers) {}

    JobId Enqueue(std::vector<std::shared_ptr<Job>> jobs);
    void Work();
    std::shared_ptr<Job> Take();
    void Run(Job& job);
    ReadOutcome Read(Job& job, FileDigest& file);
    bool Admit(Job& job, const FileDigest& file);
    void Fail(Job& job);
    void Release(Job& job);
    void Report(Job& job, ReadReport::State state, bool opened);

    const Sink sink;
    const std::function<void(const std::string&)> seam;
    const unsigned cores;
    // Held shared around every call of the sink, and alone by the pool's destructor, which
    // then marks the sink gone: once the destructor returns, no reader calls it.
    std::shared_mutex sinkGuard;
    bool sinkGone = false; // under sinkGuard
    mutable std::mutex mutex;
    std::condition_variable work;
    std::condition_variable changed;
    std::map<QueueKey, std::shared_ptr<Job>> queue;
    // The queue's size, for a reader to look at without the lock.
    std::atomic<std::size_t> queued{0};
    std::unordered_map<JobId, std::shared_ptr<Job>> jobs;
    std::unordered_map<std::uint64_t, Device> devices;
    // Taken from the queue and being opened: their devices are not known yet.
    std::set<QueueKey> opening;
    JobId nextId = 1;
    unsigned open = 0;
    unsigned mostOpen = 0;
    unsigned live; // readers that have not ended
    bool stopping = false;
};

ReaderPool::ReaderPool(unsigned readers, Sink sink) {
    const unsigned cores = UsableCores();
    if (readers == 0)
        readers = std::min<unsigned>(ParallelReads(cores, Storage::SolidState),
                                     static_cast<unsigned>(MaxBytesInFlight / BufferSize));
    FCore = std::make_shared<Core>(std::move(sink), cores, readers);
    FThreads.reserve(readers);
    for (unsigned i = 0; i < readers; ++i)
        FThreads.emplace_back([core = FCore] { core->Work(); });
}

// No join that could wait for ever: readers that do not end within StopPatience are detached
// and keep the core alive themselves.
ReaderPool::~ReaderPool() {
    Core& core = *FCore;
    std::unique_lock lock(core.mutex);
    core.stopping = true;
    for (auto& [id, job] : core.jobs)
        job->cancelled = true;
    core.work.notify_all();
    core.changed.notify_all();
    const bool ended =
        WaitFor(core.changed, lock, StopPatience, [&core] { return core.live == 0; });
    lock.unlock();
    {
        const std::unique_lock guard(core.sinkGuard);
        core.sinkGone = true;
    }
    for (std::thread& thread : FThreads) {
        if (ended)
            thread.join();
        else
            thread.detach();
    }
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
    return FCore->Enqueue(std::move(jobs));
}

JobId ReaderPool::Submit(std::unique_ptr<FileDigest> file, std::uint64_t rank, bool paced) {
    auto job = std::make_shared<Job>();
    job->file = std::move(file);
    job->rank = rank;
    job->paced = paced;
    std::vector<std::shared_ptr<Job>> jobs;
    jobs.push_back(std::move(job));
    return FCore->Enqueue(std::move(jobs));
}

JobId ReaderPool::Core::Enqueue(std::vector<std::shared_ptr<Job>> added) {
    JobId first = 0;
    {
        const std::lock_guard lock(mutex);
        first = nextId;
        for (std::shared_ptr<Job>& job : added) {
            const JobId id = job->id = nextId++;
            queue.emplace(QueueKey{Inverted(job->rank), id}, job);
            jobs.emplace(id, std::move(job));
        }
        queued = queue.size();
    }
    if (added.size() == 1)
        work.notify_one();
    else
        work.notify_all();
    return first;
}

void ReaderPool::Resume(JobId id) {
    Core& core = *FCore;
    {
        const std::lock_guard lock(core.mutex);
        const auto it = core.jobs.find(id);
        if (it == core.jobs.end())
            return;
        it->second->resumed = true;
    }
    core.changed.notify_all();
}

// A queued job goes to the front, so that its Stopped report does not wait behind other files.
void ReaderPool::Cancel(JobId id) {
    Core& core = *FCore;
    {
        const std::lock_guard lock(core.mutex);
        const auto it = core.jobs.find(id);
        if (it == core.jobs.end())
            return;
        Job& job = *it->second;
        job.cancelled = true;
        if (job.queued && core.queue.erase(QueueKey{Inverted(job.rank), id}) == 1) {
            job.rank = std::numeric_limits<std::uint64_t>::max();
            core.queue.emplace(QueueKey{0, id}, it->second);
        }
    }
    core.changed.notify_all();
}

void ReaderPool::CancelAll() {
    Core& core = *FCore;
    {
        const std::lock_guard lock(core.mutex);
        for (auto& [id, job] : core.jobs)
            job->cancelled = true;
    }
    core.changed.notify_all();
}

bool ReaderPool::WaitIdle(std::chrono::milliseconds limit) {
    Core& core = *FCore;
    std::unique_lock lock(core.mutex);
    return WaitFor(core.changed, lock, limit, [&core] { return core.jobs.empty(); });
}

bool ReaderPool::Wait(JobId id, std::chrono::milliseconds limit) {
    Core& core = *FCore;
    std::unique_lock lock(core.mutex);
    return WaitFor(core.changed, lock, limit, [&] { return !core.jobs.contains(id); });
}

unsigned ReaderPool::MostOpen() const {
    const std::lock_guard lock(FCore->mutex);
    return FCore->mostOpen;
}

void ReaderPool::Core::Work() {
    // Told apart from the window's thread in a debugger or a profile.
    ::pthread_setname_np(::pthread_self(), "korvane-reader");
    for (;;) {
        std::shared_ptr<Job> job = Take();
        if (!job)
            break;
        try {
            Run(*job);
        } catch (...) {
            Fail(*job);
        }
        Release(*job);
        changed.notify_all();
    }
    {
        const std::lock_guard lock(mutex);
        --live;
    }
    changed.notify_all();
}

// Null once the pool stops.
std::shared_ptr<Job> ReaderPool::Core::Take() {
    std::unique_lock lock(mutex);
    work.wait(lock, [this] { return stopping || !queue.empty(); });
    if (stopping)
        return nullptr;
    const QueueKey key = queue.begin()->first;
    try {
        opening.insert(key);
    } catch (...) {
        // No room to keep its turn on a device: it takes its chances with the later names.
    }
    std::shared_ptr<Job> job = std::move(queue.begin()->second);
    job->key = key;
    queue.erase(queue.begin());
    queued = queue.size();
    job->queued = false;
    return job;
}

void ReaderPool::Core::Run(Job& job) {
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
}

ReadOutcome ReaderPool::Core::Read(Job& job, FileDigest& file) {
    if (seam)
        seam(job.path);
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
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return job.resumed || job.cancelled; });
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

// The file counts as held from here to Release. The kind of storage is looked up once per
// device; its limit then says how many readers may read from it at once, and its turns go in
// the order the names were taken from the queue: a name taken earlier but still being opened
// may be for the same device, so a turn is kept for it too. Otherwise a later big file could be
// read through while the earlier small one, whose turn the window waits for, sits open. A paced
// read waits on whoever shows its values, who may wait on other reads: it takes no turn on its
// device, so that it never holds one while it waits.
bool ReaderPool::Core::Admit(Job& job, const FileDigest& file) {
    std::unique_lock lock(mutex);
    job.opened = true;
    mostOpen = std::max(mostOpen, ++open);
    if (job.paced) {
        opening.erase(job.key);
        lock.unlock();
        changed.notify_all();
        return true;
    }
    auto it = devices.find(file.Device());
    if (it == devices.end()) {
        lock.unlock();
        const unsigned limit = ParallelReads(cores, StorageOf(file.Descriptor()));
        lock.lock();
        it = devices.try_emplace(file.Device(), Device{limit, 0, {}}).first;
    }
    Device& slots = it->second;
    slots.waiting.insert(job.key);
    // Nothing from here on throws: the key leaves `waiting` on every way out.
    opening.erase(job.key);
    changed.notify_all();
    // Turns kept for the names ahead: those waiting here, and those whose device is not known.
    const auto ahead = [&](const std::set<QueueKey>& keys) {
        return static_cast<unsigned>(std::distance(keys.begin(), keys.lower_bound(job.key)));
    };
    changed.wait(lock, [&] {
        return job.cancelled || slots.active + ahead(slots.waiting) + ahead(opening) < slots.limit;
    });
    slots.waiting.erase(job.key);
    if (job.cancelled) {
        lock.unlock();
        changed.notify_all();
        return false;
    }
    ++slots.active;
    job.device = &slots;
    return true;
}

// An exception on the way (an allocation that failed, in the read or in the sink) ends this
// file alone: it was not read. Its file is closed as the stack unwound or here.
void ReaderPool::Core::Fail(Job& job) {
    job.file.reset();
    bool opened = false;
    {
        const std::lock_guard lock(mutex);
        opened = job.opened;
    }
    if (job.ended)
        return;
    try {
        Report(job, ReadReport::State::Failed, opened);
    } catch (...) {
        // The owner hears nothing of this file; whoever waits on it alone (Wait) still returns.
    }
}

// The file is closed and its final report made: its place, its turn on its device and the job
// go together, on every way out of Run.
void ReaderPool::Core::Release(Job& job) {
    const std::lock_guard lock(mutex);
    if (job.opened)
        --open;
    job.opened = false;
    if (job.device)
        --job.device->active;
    job.device = nullptr;
    opening.erase(job.key);
    jobs.erase(job.id);
}

void ReaderPool::Core::Report(Job& job, ReadReport::State state, bool opened) {
    job.report.job = job.id;
    job.report.state = state;
    job.report.opened = opened;
    job.report.prompt = job.paced || state == ReadReport::State::Reading ||
                        queued.load(std::memory_order_relaxed) == 0;
    {
        const std::shared_lock guard(sinkGuard);
        if (!sinkGone)
            sink(job.report);
    }
    job.report.count = 0;
    job.reported = true;
    job.ended = job.report.Final();
    job.lastReport = Clock::now();
}

} // namespace digestcore
