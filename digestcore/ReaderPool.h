// Reader threads that digest files apart from the window's thread. Each reader holds at most
// one file open and reads it with the digest core's FileDigest; what it learns travels back as
// reports handed to one sink, which the owner turns into messages for its own thread.
#pragma once

#include "DigestCore.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace digestcore {

using JobId = std::uint64_t;

// The file data a pool holds at once: one read buffer per reader, so this caps the readers too.
constexpr std::size_t MaxBytesInFlight = 8 * BufferSize;

struct ReadReport {
    enum class State : unsigned char {
        Reading,   // more reports follow
        Complete,  // the whole file was read; `hex` holds its digest
        Failed,    // a read failed
        NotOpened, // not a regular file that could be opened
        Stopped,   // cancelled before the end
    };
    JobId job = 0;
    State state = State::Reading;
    bool opened = false;
    // Whole percentages, capped at 100, that the file reached since the last report, in order.
    unsigned char count = 0;
    std::array<unsigned char, 100> values{};
    char hex[DigestTextSize]{};
    // Whoever waits on the reports should hear of this one at once: it tells of a file still
    // being read, a paced read waits on it, or no other file waits for a reader, so no report
    // may follow soon. The others may be gathered and taken together.
    bool prompt = true;

    bool Final() const { return state != State::Reading; }
};

class ReaderPool {
public:
    // Called on a reader thread, once or more per job, the last time with a final state; never
    // after the pool is destroyed.
    using Sink = std::function<void(const ReadReport&)>;

    // `readers` threads; 0 takes the rule for solid-state storage on this machine's cores,
    // within MaxBytesInFlight.
    ReaderPool(unsigned readers, Sink sink);
    // Stops every job and waits for the readers: a file being read is closed after the chunk
    // at hand.
    ~ReaderPool();
    ReaderPool(const ReaderPool&) = delete;
    ReaderPool& operator=(const ReaderPool&) = delete;

    // Queues a read of `path`, hashed in `algorithms`. Jobs of a higher rank are taken first,
    // jobs of equal rank in the order they came. A reader that finds its file on storage read
    // one file at a time waits for its turn there with the file open.
    JobId Submit(std::string path, std::uint64_t rank, Algorithms algorithms = Algorithm::Md5);
    // Queues a read of each of `paths`, in order, at one rank; their ids follow one another
    // from the one returned.
    JobId Submit(std::vector<std::string> paths, std::uint64_t rank,
                 Algorithms algorithms = Algorithm::Md5);
    // Queues the read of a file already open. A paced job reports every new percentage at
    // once and reads on only after Resume(): whoever shows the values sees the file read no
    // further than each one says.
    JobId Submit(std::unique_ptr<FileDigest> file, std::uint64_t rank, bool paced);
    void Resume(JobId job);
    // The job ends with a Stopped report unless its final report was made already; a queued
    // job is never opened. Unknown or ended jobs are ignored.
    void Cancel(JobId job);
    void CancelAll();
    // Returns once no job is queued and no reader holds a file.
    void WaitIdle();
    // Returns once `job` has made its final report (at once for an unknown job).
    void Wait(JobId job);

    unsigned Readers() const { return static_cast<unsigned>(FThreads.size()); }
    // The most files the readers held open at once so far.
    unsigned MostOpen() const;

private:
    struct Job;
    using QueueKey = std::pair<std::uint64_t, JobId>; // (inverted rank, id)
    struct Device {
        unsigned limit = 1;
        unsigned active = 0;
        std::set<QueueKey> waiting; // open, waiting for a turn
    };

    JobId Enqueue(std::vector<std::shared_ptr<Job>> jobs);
    void Work();
    void Run(Job& job);
    ReadOutcome Read(Job& job, FileDigest& file);
    bool Admit(Job& job, const FileDigest& file);
    void Retire(Job& job, bool turn);
    void Report(Job& job, ReadReport::State state, bool opened);

    const Sink FSink;
    const unsigned FCores;
    mutable std::mutex FMutex;
    std::condition_variable FWork;
    std::condition_variable FChanged;
    std::map<QueueKey, std::shared_ptr<Job>> FQueue;
    // FQueue's size, for a reader to look at without the lock.
    std::atomic<std::size_t> FQueued{0};
    std::unordered_map<JobId, std::shared_ptr<Job>> FJobs;
    std::unordered_map<std::uint64_t, Device> FDevices;
    // Taken from the queue and being opened: their devices are not known yet.
    std::set<QueueKey> FOpening;
    JobId FNextId = 1;
    unsigned FOpen = 0;
    unsigned FMostOpen = 0;
    bool FStopping = false;
    std::vector<std::thread> FThreads;
};

} // namespace digestcore
