// Reader threads that digest files apart from the window's thread. Each reader holds at most
// one file open and reads it with the digest core's FileDigest; what it learns travels back as
// reports handed to one sink, which the owner turns into messages for its own thread.
#pragma once

#include "DigestCore.h"
#include "KeyLanes.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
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

// The rules the pool keeps, and what its users may rely on:
// - Every method is for the owner's thread but the sink, which runs on a reader's.
// - Each job reports once or more, the last time with a final state, unless the pool was
//   destroyed first; no report follows the pool's destruction.
// - Whatever a reader meets while it reads a file, an exception included (an allocation that
//   failed), ends that file alone, as Failed; the reader goes on with the next job.
// - The pool's own state lives apart from the object, shared with the reader threads: a reader
//   stuck in a read that never returns (a hung network mount) is left behind when the pool
//   goes, and ends on its own when its read returns, touching nothing of the owner's.
// - Lanes: a reader that takes a named MD5 job (not paced) also takes the jobs of that kind
//   right behind it in the queue, up to two per lane, reads each whole into memory and closes
//   it before it opens the next, then digests them together in the multi-buffer engine
//   (LaneGroup). A job of another kind, a file over LaneFileLimit, a file on a network or FUSE
//   file system (a read there may hang, and the files held would hang with it) and a file met
//   when memory is short go through the scalar engine as before, after the files held ahead
//   of them; a group is digested before its reader would wait for a device's turn. So the
//   lanes keep every rule above: jobs are taken in rank order, each reader holds one file open
//   at most, a device's turns are taken file by file, a failed read ends its own file, and a
//   held file cancelled before its digest ends Stopped. A group's files report in the order
//   they were taken, all but the last not prompt; a file still running long when few lanes are
//   left busy, with more jobs behind, goes on in the lanes of the next group and reports there.
class ReaderPool {
public:
    // Called on a reader thread, once or more per job, the last time with a final state; never
    // after the pool is destroyed. It may throw: the job then ends as Failed.
    using Sink = std::function<void(const ReadReport&)>;

    // For tests: called on the reader's thread with the job's path ("" for a file handed over
    // open) just before its file is read, to throw there as an allocation would or to block as
    // a read of a hung mount does. Empty in the program. A pool takes the seam it finds when it
    // is made, so a test sets it before and may empty it after.
    static std::function<void(const std::string& path)> ReadSeam;

    // How long the destructor waits for the readers before it leaves the stuck ones behind; an
    // owner that ends waits as long for its reads to stop, so that the two stay within a second.
    static constexpr auto StopPatience = std::chrono::milliseconds(250);

    // `readers` threads; 0 takes the rule for solid-state storage on this machine's cores,
    // within MaxBytesInFlight. With a `lanes` kernel other than Scalar, each reader digests
    // the MD5 files of a batch many at once in the lanes of that kernel (below).
    ReaderPool(unsigned readers, Sink sink, LaneKernel lanes = BestLaneKernel());
    // Stops every job and waits for the readers, StopPatience at most: a file being read is
    // closed after the chunk at hand. A reader still in a read then is left to end by itself;
    // the sink is not called again in any case.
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
    // Returns once no job is queued and no reader holds a file, true; or false once `limit`
    // passed first. A reader may be stuck in a read for ever (a hung mount): a window's thread
    // waits with a limit.
    bool WaitIdle(std::chrono::milliseconds limit = std::chrono::milliseconds::max());
    // Returns once `job` has made its final report (at once for an unknown job), true; or false
    // once `limit` passed first.
    bool Wait(JobId job, std::chrono::milliseconds limit = std::chrono::milliseconds::max());

    unsigned Readers() const { return static_cast<unsigned>(FThreads.size()); }
    // The most files the readers held open at once so far.
    unsigned MostOpen() const;

private:
    struct Core;
    std::shared_ptr<Core> FCore;
    std::vector<std::thread> FThreads;
};

} // namespace digestcore
