#include "ReaderPool.h"

#include "ReadRule.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <pthread.h>
#include <sys/stat.h>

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
    std::unique_ptr<FileDigest> file;
    bool paced = false;
    // Set under the pool's lock, read after every chunk without it.
    std::atomic<bool> cancelled{false};
    bool resumed = false; // under the pool's lock
    bool queued = true;   // under the pool's lock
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

JobId ReaderPool::Submit(std::string path, std::uint64_t rank) {
    auto job = std::make_shared<Job>();
    job->path = std::move(path);
    job->rank = rank;
    return Enqueue(std::move(job));
}

JobId ReaderPool::Submit(std::unique_ptr<FileDigest> file, std::uint64_t rank, bool paced) {
    auto job = std::make_shared<Job>();
    job->file = std::move(file);
    job->rank = rank;
    job->paced = paced;
    return Enqueue(std::move(job));
}

JobId ReaderPool::Enqueue(std::shared_ptr<Job> job) {
    JobId id = 0;
    {
        const std::lock_guard lock(FMutex);
        id = job->id = FNextId++;
        FQueue.emplace(QueueKey{Inverted(job->rank), id}, job);
        FJobs.emplace(id, std::move(job));
    }
    FWork.notify_one();
    return id;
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
            FQueue.erase(FQueue.begin());
            job->queued = false;
        }
        Run(*job);
        {
            const std::lock_guard lock(FMutex);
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
    std::unique_ptr<FileDigest> file = std::move(job.file);
    if (!file) {
        file = std::make_unique<FileDigest>();
        if (!file->Open(job.path.c_str())) {
            Report(job, ReadReport::State::NotOpened, false);
            return;
        }
    }
    {
        const std::lock_guard lock(FMutex);
        FMostOpen = std::max(FMostOpen, ++FOpen);
    }
    // A paced read waits on whoever shows its values, who may wait on other reads: it takes
    // no turn on its device, so that it never holds one while it waits.
    std::uint64_t device = 0;
    const bool turn = job.paced || TakeDevice(job, *file, device);
    const ReadOutcome outcome = turn ? Read(job, *file) : ReadOutcome::Stopped;
    if (outcome == ReadOutcome::Complete)
        file->Hex(job.report.hex);
    file.reset();
    {
        const std::lock_guard lock(FMutex);
        --FOpen;
    }
    if (turn && !job.paced)
        ReleaseDevice(device);
    static constexpr ReadReport::State states[] = {
        ReadReport::State::Complete, ReadReport::State::Failed, ReadReport::State::Stopped};
    Report(job, states[static_cast<int>(outcome)], true);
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

// The kind of storage is looked up once per device; its limit then says how many readers may
// read from it at once.
bool ReaderPool::TakeDevice(Job& job, const FileDigest& file, std::uint64_t& device) {
    struct stat st {};
    device = ::fstat(file.Descriptor(), &st) == 0 ? st.st_dev : 0;
    std::unique_lock lock(FMutex);
    auto it = FDevices.find(device);
    if (it == FDevices.end()) {
        lock.unlock();
        const unsigned limit = ParallelReads(FCores, StorageOf(file.Descriptor()));
        lock.lock();
        it = FDevices.try_emplace(device, Device{limit, 0}).first;
    }
    Device& slots = it->second;
    FChanged.wait(lock, [&] { return slots.active < slots.limit || job.cancelled; });
    if (job.cancelled)
        return false;
    ++slots.active;
    return true;
}

void ReaderPool::ReleaseDevice(std::uint64_t device) {
    {
        const std::lock_guard lock(FMutex);
        --FDevices[device].active;
    }
    FChanged.notify_all();
}

void ReaderPool::Report(Job& job, ReadReport::State state, bool opened) {
    job.report.job = job.id;
    job.report.state = state;
    job.report.opened = opened;
    FSink(job.report);
    job.report.count = 0;
    job.reported = true;
    job.lastReport = Clock::now();
}

} // namespace digestcore
