#include "ReaderPool.h"

#include "LaneGroup.h"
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

// A reader that held files for the lanes gives their room back after this long without work.
constexpr auto IdleRoom = std::chrono::seconds(1);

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
    Storage storage = Storage::Other;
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
    bool opened = false;      // under the pool's lock: held by a reader from Admit to CloseTurn
    QueueKey key{};           // under the pool's lock: its place when it was taken
    Device* device = nullptr; // under the pool's lock: the turn it holds
    // The reader's own from here on.
    ReadReport report;
    unsigned char lastValue = 0;
    bool reported = false;
    bool ended = false; // its final report was made
    // The reader has further reports at hand right after this job's final one (the other
    // files of its lane group): the final one need not wake anybody.
    bool followed = false;
    // Held in a lane group: its digest came, whole or not; or it goes on in the next group; or
    // its final report was made.
    bool digested = false;
    bool complete = false;
    bool kept = false;
    bool finished = false;
    Clock::time_point lastReport;
};

// A job whose file may be held for the lanes: a named file hashed in MD5 alone, not paced.
bool JoinsLanes(const Job& job) {
    return !job.file && !job.paced && job.algorithms == Algorithms(Algorithm::Md5);
}

ReadReport::State FinalState(ReadOutcome outcome) {
    static constexpr ReadReport::State states[] = {
        ReadReport::State::Complete, ReadReport::State::Failed, ReadReport::State::Stopped};
    return states[static_cast<int>(outcome)];
}

} // namespace

std::function<void(const std::string& path)> ReaderPool::ReadSeam;

// Everything the readers touch. The pool object and every reader thread hold it, so a reader
// the pool left behind still finds it when its read returns.
struct ReaderPool::Core {
    Core(Sink sink, unsigned cores, unsigned readers, LaneKernel lanes)
        : sink(std::move(sink)), seam(ReadSeam), cores(cores), lanes(lanes), live(readers) {}

    JobId Enqueue(std::vector<std::shared_ptr<Job>> jobs);
    void Work();
    void WorkInLanes(LaneGroup& group, std::vector<std::shared_ptr<Job>>& held);
    std::shared_ptr<Job> Take(LaneGroup* idle = nullptr);
    std::shared_ptr<Job> TakeForLanes();
    std::shared_ptr<Job> Pop();
    void Run(Job& job, FileDigest& named);
    void RunWhole(Job& job, FileDigest& named);
    ReadCallbacks Callbacks(Job& job);
    ReadOutcome Read(Job& job, FileDigest& file);
    enum class Held : unsigned char { Held, Ended, NoRoom, Busy, Scalar };
    Held Hold(Job& job, FileDigest& file, LaneGroup& group, bool followed);
    Held MayHold(const Job& job, const FileDigest& file, bool holding);
    void RunGroup(LaneGroup& group, std::vector<std::shared_ptr<Job>>& held, bool more);
    void EndHeld(Job& job, bool last);
    Device& DeviceOf(const FileDigest& file, std::unique_lock<std::mutex>& lock);
    bool TurnFree(const Device& slots, const QueueKey& key) const;
    bool Admit(Job& job, const FileDigest& file);
    void Fail(Job& job);
    void CloseTurn(Job& job);
    void Forget(Job& job);
    void Report(Job& job, ReadReport::State state, bool opened);

    const Sink sink;
    const std::function<void(const std::string&)> seam;
    const unsigned cores;
    // Scalar: no lanes; every file read by the scalar engine.
    const LaneKernel lanes;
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

ReaderPool::ReaderPool(unsigned readers, Sink sink, LaneKernel lanes) {
    const unsigned cores = UsableCores();
    if (readers == 0)
        readers = std::min<unsigned>(ParallelReads(cores, Storage::SolidState),
                                     static_cast<unsigned>(MaxBytesInFlight / BufferSize));
    FCore = std::make_shared<Core>(std::move(sink), cores, readers, lanes);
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
    std::unique_ptr<LaneGroup> group;
    // held[i] is the job of the group's file i: Hold adds to both at once, and RunGroup keeps
    // the files kept for the next group first in both, in their order.
    std::vector<std::shared_ptr<Job>> held;
    if (lanes != LaneKernel::Scalar) {
        try {
            group = std::make_unique<LaneGroup>(lanes);
            held.reserve(2 * group->Lanes());
        } catch (...) {
            // No room for the group's lists: this reader reads every file by the scalar engine.
            group.reset();
        }
    }
    if (group)
        WorkInLanes(*group, held);
    else
        for (FileDigest named; std::shared_ptr<Job> job = Take();)
            RunWhole(*job, named);
    {
        const std::lock_guard lock(mutex);
        --live;
    }
    changed.notify_all();
}

// One job through the scalar engine, however it ends; `named` is closed afterwards, also when
// the job was cancelled before Run read what Hold had opened.
void ReaderPool::Core::RunWhole(Job& job, FileDigest& named) {
    bool failed = false;
    try {
        Run(job, named);
    } catch (...) {
        failed = true;
    }
    named.Close();
    if (failed)
        Fail(job);
    CloseTurn(job);
    Forget(job);
}

// A job that can join a lane group begins one, and the jobs right behind it in the queue that
// can join follow, each read whole into the group's room and closed at once: a reader holds one
// file open at most, lanes or not. The group is digested when it is full, when the next job
// cannot join or no job waits; its files then report in the order they were taken. A file too
// large for the room, or met when memory is short, goes through the scalar engine after the
// files held before it.
// `held` has room for a full group.
void ReaderPool::Core::WorkInLanes(LaneGroup& group, std::vector<std::shared_ptr<Job>>& held) {
    FileDigest file;
    std::shared_ptr<Job> job = Take(&group);
    while (job) {
        Held result = Held::Scalar;
        if (JoinsLanes(*job)) {
            try {
                result = Hold(*job, file, group, !held.empty());
            } catch (...) {
                file.Close();
                Fail(*job);
                result = Held::Ended;
            }
        }
        switch (result) {
        case Held::Held:
            held.push_back(std::move(job));
            break;
        case Held::Ended:
            CloseTurn(*job);
            Forget(*job);
            break;
        case Held::NoRoom:
            RunGroup(group, held, true);
            continue;
        case Held::Busy:
            RunGroup(group, held, false);
            continue;
        case Held::Scalar:
            RunGroup(group, held, false);
            RunWhole(*job, file);
            break;
        }
        if (group.Full())
            RunGroup(group, held, true);
        job = TakeForLanes();
        if (!job) {
            RunGroup(group, held, false);
            job = Take(&group);
        }
    }
}

// Reads the job's file into the group's room; `followed`: reports of files held before it
// will follow any report made here. Ended when the job made its final report here, as it does
// in Run; NoRoom, Busy and Scalar leave the file open, its turn not taken.
ReaderPool::Core::Held ReaderPool::Core::Hold(Job& job, FileDigest& file, LaneGroup& group,
                                              bool followed) {
    job.followed = followed;
    if (job.cancelled) {
        file.Close();
        Report(job, ReadReport::State::Stopped, false);
        return Held::Ended;
    }
    if (!file.IsOpen() && !file.Open(job.path.c_str(), job.algorithms)) {
        Report(job, ReadReport::State::NotOpened, false);
        return Held::Ended;
    }
    const long long size = file.Size();
    if (size > LaneFileLimit)
        return Held::Scalar;
    if (const Held may = MayHold(job, file, group.Count() > 0); may != Held::Held)
        return may;
    const std::span<unsigned char> room = group.Room(size);
    if (room.empty())
        return group.Count() > 0 ? Held::NoRoom : Held::Scalar;
    if (!Admit(job, file)) {
        file.Close();
        Report(job, ReadReport::State::Stopped, true);
        return Held::Ended;
    }
    if (seam)
        seam(job.path);
    HeldRead read;
    const ReadOutcome outcome = file.ReadHeld(room, read, Callbacks(job));
    if (outcome == ReadOutcome::Complete && !read.hashed) {
        file.Close();
        CloseTurn(job);
        group.Hold(read.size, size);
        return Held::Held;
    }
    if (outcome == ReadOutcome::Complete)
        file.Hex(job.report.hex);
    file.Close();
    Report(job, FinalState(outcome), true);
    return Held::Ended;
}

// Held when the file may join the group now. Nothing held may wait on a read to come: not on a
// network or FUSE file system, where a read may hang (Scalar), nor for a turn on the file's
// device while the group holds files (Busy: the group runs first). Should another reader take
// the turn after this look, the group waits for that reader's one file.
ReaderPool::Core::Held ReaderPool::Core::MayHold(const Job& job, const FileDigest& file,
                                                 bool holding) {
    std::unique_lock lock(mutex);
    const Device& slots = DeviceOf(file, lock);
    if (slots.storage == Storage::Other)
        return Held::Scalar;
    if (holding && !TurnFree(slots, job.key))
        return Held::Busy;
    return Held::Held;
}

// Digests the files held; each reports as soon as those taken before it have, but for files
// kept running into the next group when `more` files are to come: those stay in `held`, first.
// Should the lanes fail (no memory for their lists), the files not reported end as Failed.
void ReaderPool::Core::RunGroup(LaneGroup& group, std::vector<std::shared_ptr<Job>>& held,
                                bool more) {
    if (held.empty())
        return;
    std::size_t reported = 0;
    const auto flush = [&] {
        for (; reported < held.size() && (held[reported]->digested || held[reported]->kept);
             ++reported)
            if (held[reported]->digested)
                EndHeld(*held[reported], reported + 1 == held.size());
    };
    const std::function<void(std::size_t)> kept = [&](std::size_t index) {
        held[index]->kept = true;
        flush();
    };
    bool ran = false;
    try {
        group.Run(
            [&](std::size_t index, const LaneOutcome& outcome) {
                Job& job = *held[index];
                job.digested = true;
                job.complete = outcome.complete;
                std::copy(std::begin(outcome.hex), std::end(outcome.hex), job.report.hex);
                flush();
            },
            more ? &kept : nullptr);
        ran = true;
    } catch (...) {
        // Every file not reported fails below.
    }
    std::size_t stay = 0;
    for (std::size_t i = 0; i < held.size(); ++i) {
        Job& job = *held[i];
        if (ran && job.kept) {
            job.kept = false;
            if (stay != i)
                held[stay] = std::move(held[i]);
            ++stay;
        } else if (!job.finished) {
            Fail(job);
            Forget(job);
        }
    }
    held.erase(held.begin() + static_cast<std::ptrdiff_t>(stay), held.end());
}

void ReaderPool::Core::EndHeld(Job& job, bool last) {
    job.followed = !last;
    job.finished = true;
    const ReadReport::State state = job.cancelled  ? ReadReport::State::Stopped
                                    : job.complete ? ReadReport::State::Complete
                                                   : ReadReport::State::Failed;
    try {
        Report(job, state, true);
    } catch (...) {
        Fail(job);
    }
    Forget(job);
}

// Null once the pool stops. A reader with a lane group gives the group's room back when no
// work comes for a while.
std::shared_ptr<Job> ReaderPool::Core::Take(LaneGroup* idle) {
    std::unique_lock lock(mutex);
    const auto ready = [this] { return stopping || !queue.empty(); };
    if (idle && !work.wait_for(lock, IdleRoom, ready)) {
        lock.unlock();
        idle->Release();
        lock.lock();
    }
    work.wait(lock, ready);
    if (stopping)
        return nullptr;
    return Pop();
}

// The next job when it can join a lane group: a named file hashed in MD5 alone, not paced.
// Null otherwise, and once the pool stops: the group then ends, and the job waits for the
// next Take.
std::shared_ptr<Job> ReaderPool::Core::TakeForLanes() {
    const std::lock_guard lock(mutex);
    if (stopping || queue.empty())
        return nullptr;
    if (!JoinsLanes(*queue.begin()->second))
        return nullptr;
    return Pop();
}

// Under the lock, with the queue not empty.
std::shared_ptr<Job> ReaderPool::Core::Pop() {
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

// A named file is opened here, in the reader's `named` (or was opened there already); an open
// one came with its job.
void ReaderPool::Core::Run(Job& job, FileDigest& named) {
    if (job.cancelled) {
        job.file.reset();
        Report(job, ReadReport::State::Stopped, false);
        return;
    }
    FileDigest& file = job.file ? *job.file : named;
    if (!job.file && !named.IsOpen() && !named.Open(job.path.c_str(), job.algorithms)) {
        Report(job, ReadReport::State::NotOpened, false);
        return;
    }
    const bool turn = Admit(job, file);
    const ReadOutcome outcome = turn ? Read(job, file) : ReadOutcome::Stopped;
    if (outcome == ReadOutcome::Complete)
        file.Hex(job.report.hex);
    file.Close();
    job.file.reset();
    Report(job, FinalState(outcome), true);
}

ReadOutcome ReaderPool::Core::Read(Job& job, FileDigest& file) {
    if (seam)
        seam(job.path);
    unsigned char buffer[BufferSize];
    return file.Read(buffer, Callbacks(job));
}

// What a read tells the job's owner, chunk by chunk: the values it reaches, at most every
// ReportInterval or, paced, each at once; and whether to go on.
ReadCallbacks ReaderPool::Core::Callbacks(Job& job) {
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
    return callbacks;
}

// The file counts as held from here to Release. The kind of storage is looked up once per
// device; its limit then says how many readers may read from it at once, and its turns go in
// the order the names were taken from the queue: a name taken earlier but still being opened
// may be for the same device, so a turn is kept for it too. Otherwise a later big file could be
// read through while the earlier small one, whose turn the window waits for, sits open. A paced
// read waits on whoever shows its values, who may wait on other reads: it takes no turn on its
// device, so that it never holds one while it waits.
// The file's device, looked up the first time without the lock: the kernel's word on a disk
// is read from files of its own.
Device& ReaderPool::Core::DeviceOf(const FileDigest& file, std::unique_lock<std::mutex>& lock) {
    auto it = devices.find(file.Device());
    if (it == devices.end()) {
        lock.unlock();
        const Storage storage = StorageOf(file.Descriptor());
        lock.lock();
        it = devices
                 .try_emplace(file.Device(), Device{storage, ParallelReads(cores, storage), 0, {}})
                 .first;
    }
    return it->second;
}

// Under the lock. Turns are kept for the names ahead of `key`: those waiting on the device, and
// those whose device is not known yet.
bool ReaderPool::Core::TurnFree(const Device& slots, const QueueKey& key) const {
    const auto ahead = [&](const std::set<QueueKey>& keys) {
        return static_cast<unsigned>(std::distance(keys.begin(), keys.lower_bound(key)));
    };
    return slots.active + ahead(slots.waiting) + ahead(opening) < slots.limit;
}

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
    Device& slots = DeviceOf(file, lock);
    slots.waiting.insert(job.key);
    // Nothing from here on throws: the key leaves `waiting` on every way out.
    opening.erase(job.key);
    changed.notify_all();
    changed.wait(lock, [&] { return job.cancelled || TurnFree(slots, job.key); });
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

// The file is closed: its place and its turn on its device go, on every way out of a read.
void ReaderPool::Core::CloseTurn(Job& job) {
    const std::lock_guard lock(mutex);
    if (job.opened)
        --open;
    job.opened = false;
    if (job.device)
        --job.device->active;
    job.device = nullptr;
    opening.erase(job.key);
}

// The job's final report was made (or could not be): whoever waits on it goes on.
void ReaderPool::Core::Forget(Job& job) {
    {
        const std::lock_guard lock(mutex);
        jobs.erase(job.id);
    }
    changed.notify_all();
}

void ReaderPool::Core::Report(Job& job, ReadReport::State state, bool opened) {
    job.report.job = job.id;
    job.report.state = state;
    job.report.opened = opened;
    job.report.prompt = job.paced || state == ReadReport::State::Reading ||
                        (!job.followed && queued.load(std::memory_order_relaxed) == 0);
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
