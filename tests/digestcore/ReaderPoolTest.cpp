// The reader pool on real files: digests as md5sum gives them whichever reader took the file,
// the order ranks set, cancelling queued and running reads, and a pool that goes with reads in
// flight.
#include "ReaderPool.h"
#include "LaneGroup.h"
#include "PoolSupport.h"
#include "TestedKernels.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <new>

namespace {

using digestcore::JobId;
using digestcore::ReaderPool;
using digestcore::ReadReport;
using State = ReadReport::State;

// Every report the pool made, kept per job, and a way to wait for them.
class Reports {
public:
    ReaderPool::Sink Sink() {
        return [this](const ReadReport& report) {
            {
                const std::lock_guard lock(FMutex);
                FByJob[report.job].push_back(report);
                if (report.Final())
                    FEnded.push_back(report.job);
            }
            FChanged.notify_all();
        };
    }
    // Waits, at most a minute, until `count` jobs ended.
    bool WaitEnded(std::size_t count) {
        std::unique_lock lock(FMutex);
        return FChanged.wait_for(lock, std::chrono::minutes(1),
                                 [&] { return FEnded.size() >= count; });
    }
    // Waits until `job` made `count` reports.
    bool WaitReports(JobId job, std::size_t count) {
        std::unique_lock lock(FMutex);
        return FChanged.wait_for(lock, std::chrono::minutes(1),
                                 [&] { return FByJob[job].size() >= count; });
    }
    std::vector<ReadReport> Of(JobId job) {
        const std::lock_guard lock(FMutex);
        return FByJob[job];
    }
    std::vector<JobId> Ended() {
        const std::lock_guard lock(FMutex);
        return FEnded;
    }

private:
    std::mutex FMutex;
    std::condition_variable FChanged;
    std::map<JobId, std::vector<ReadReport>> FByJob;
    std::vector<JobId> FEnded;
};

std::vector<int> ValuesOf(const std::vector<ReadReport>& reports) {
    std::vector<int> values;
    for (const ReadReport& report : reports)
        values.insert(values.end(), report.values.begin(), report.values.begin() + report.count);
    return values;
}

// An open file whose paced read stops at its first value (40 %) until resumed.
std::unique_ptr<digestcore::FileDigest> Blocker(const CoreFolder& folder) {
    auto file = std::make_unique<digestcore::FileDigest>();
    EXPECT_TRUE(file->Open(folder.Write("blocker", 10000, 99).c_str()));
    return file;
}

TEST(ReaderPool, DigestsAgreeWithMd5sumWhicheverReaderTookTheFile) {
    CoreFolder folder;
    const std::size_t sizes[] = {0, 1, 4095, 4096, 10000, 524288, 524289, (1 << 20) + 13};
    std::map<JobId, std::string> paths;
    Reports reports;
    {
        ReaderPool pool(4, reports.Sink());
        for (int round = 0; round < 5; ++round)
            for (const std::size_t size : sizes) {
                const std::string name = std::to_string(round) + "-" + std::to_string(size);
                const std::string path =
                    folder.Write(name, size, static_cast<unsigned>(size) + round);
                paths[pool.Submit(path, 0)] = path;
            }
        ASSERT_TRUE(reports.WaitEnded(paths.size()));
        EXPECT_LE(pool.MostOpen(), 4u);
    }
    for (const auto& [job, path] : paths) {
        SCOPED_TRACE(path);
        const std::vector<ReadReport> made = reports.Of(job);
        ASSERT_FALSE(made.empty());
        EXPECT_EQ(std::count_if(made.begin(), made.end(), [](auto& r) { return r.Final(); }), 1);
        EXPECT_EQ(made.back().state, State::Complete);
        EXPECT_TRUE(made.back().opened);
        EXPECT_EQ(std::string(made.back().hex), Md5sumHex(path));
        const std::vector<int> values = ValuesOf(made);
        EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
        EXPECT_EQ(std::adjacent_find(values.begin(), values.end()), values.end());
        if (path.ends_with("-0"))
            EXPECT_TRUE(values.empty());
        else
            EXPECT_EQ(values.back(), 100);
    }
}

// Names handed over together keep their order and take ids that follow one another. A final
// report is prompt only when no file waits for a reader (the last here) or someone waits on
// the read (the paced one): the others may be gathered.
TEST(ReaderPool, HigherRanksAreTakenFirstAndEqualRanksInTurn) {
    CoreFolder folder;
    Reports reports;
    ReaderPool pool(1, reports.Sink());
    const JobId blocker = pool.Submit(Blocker(folder), 0, true);
    ASSERT_TRUE(reports.WaitReports(blocker, 1));
    const JobId a = pool.Submit(folder.Write("a", 100, 1), 1);
    const JobId b = pool.Submit(folder.Write("b", 100, 2), 5);
    const JobId c = pool.Submit(folder.Write("c", 100, 3), 1);
    const JobId d = pool.Submit(folder.Write("d", 100, 4), 5);
    const JobId e =
        pool.Submit(std::vector<std::string>{folder.Write("e0", 100, 5),
                                             folder.Write("e1", 5000, 6), folder.Write("e2", 0, 7)},
                    5);
    for (int value = 0; value < 3; ++value) {
        ASSERT_TRUE(reports.WaitReports(blocker, static_cast<std::size_t>(value) + 1));
        pool.Resume(blocker);
    }
    ASSERT_TRUE(reports.WaitEnded(8));
    EXPECT_EQ(reports.Ended(), (std::vector<JobId>{blocker, b, d, e, e + 1, e + 2, a, c}));
    for (const JobId job : reports.Ended()) {
        SCOPED_TRACE(job);
        const std::vector<ReadReport> made = reports.Of(job);
        EXPECT_EQ(made.back().state, State::Complete);
        EXPECT_EQ(made.back().prompt, job == blocker || job == c);
    }
    for (const ReadReport& report : reports.Of(blocker))
        EXPECT_TRUE(report.prompt);
    EXPECT_EQ(std::string(reports.Of(e + 1).back().hex), Md5sumHex(folder.Path("e1")));
}

// A paced read reports each value on its own and reads no further until it is resumed.
TEST(ReaderPool, PacedReadWaitsAfterEveryValue) {
    CoreFolder folder;
    Reports reports;
    ReaderPool pool(2, reports.Sink());
    const JobId job = pool.Submit(Blocker(folder), 0, true);
    for (std::size_t seen = 1; seen <= 3; ++seen) {
        ASSERT_TRUE(reports.WaitReports(job, seen));
        EXPECT_EQ(reports.Of(job).size(), seen) << "read on before it was resumed";
        pool.Resume(job);
    }
    ASSERT_TRUE(reports.WaitEnded(1));
    const std::vector<ReadReport> made = reports.Of(job);
    ASSERT_EQ(made.size(), 4u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(made[i].count, 1);
    EXPECT_EQ(ValuesOf(made), (std::vector<int>{40, 81, 100}));
    EXPECT_EQ(made.back().state, State::Complete);
}

TEST(ReaderPool, CancelledReadsStopAndCloseTheirFiles) {
    CoreFolder folder;
    Reports reports;
    ReaderPool pool(1, reports.Sink());
    const JobId running = pool.Submit(Blocker(folder), 0, true);
    ASSERT_TRUE(reports.WaitReports(running, 1));
    const JobId queued = pool.Submit(folder.Write("queued", 100, 5), 9);
    const JobId missing = pool.Submit(folder.Path("missing"), 0);
    pool.Cancel(queued);
    pool.Cancel(running);
    pool.WaitIdle();
    EXPECT_EQ(OpenUnder(folder.Path("")), 0);
    ASSERT_EQ(reports.Ended().size(), 3u);
    EXPECT_EQ(reports.Of(running).back().state, State::Stopped);
    EXPECT_EQ(reports.Of(queued).back().state, State::Stopped);
    EXPECT_FALSE(reports.Of(queued).back().opened) << "a cancelled queued read was opened";
    EXPECT_EQ(reports.Of(missing).back().state, State::NotOpened);
    // Cancelling what has ended changes nothing.
    pool.Cancel(running);
    pool.Cancel(12345);
}

// The pool goes as the program ends: every reader stops after the chunk at hand (the files take
// minutes to read), no file stays open. More readers than the storage's turns: the first names
// taken get the turns, whichever reader opens its file first, so the first one reports.
TEST(ReaderPool, GoesWithReadsInFlight) {
    CoreFolder folder;
    Reports reports;
    std::vector<JobId> jobs;
    {
        ReaderPool pool(4, reports.Sink());
        for (const std::string& path : folder.WriteBigOnes(6, 64LL << 30))
            jobs.push_back(pool.Submit(path, 0));
        // Every reader holds a file; as many read as the storage allows at once.
        ASSERT_TRUE(reports.WaitReports(jobs[0], 1));
        AwaitMostOpen(pool, 4, std::chrono::minutes(1));
        ASSERT_EQ(pool.MostOpen(), 4u);
    }
    EXPECT_EQ(OpenUnder(folder.Path("")), 0);
    const std::vector<JobId> ended = reports.Ended();
    for (const JobId job : ended)
        EXPECT_NE(reports.Of(job).back().state, State::Complete) << "read to its end first";
}

// An exception in a reader, from the read (an allocation that failed) or from the sink, ends
// that file alone as Failed: the one reader goes on with the next, and no file stays open.
TEST(ReaderPool, AnExceptionInAReaderEndsItsFileAlone) {
    struct Case {
        const char* where;
        bool fromSink;
    };
    for (const Case c : {Case{"the read", false}, Case{"the sink", true}}) {
        SCOPED_TRACE(c.where);
        CoreFolder folder;
        Reports reports;
        ReaderSeam seam({}, c.fromSink ? "" : "/fails");
        const std::string fails = folder.Write("fails", 5000, 3);
        const std::string failsHex = Md5sumHex(fails);
        ReaderPool::Sink record = reports.Sink();
        ReaderPool pool(1, [&](const ReadReport& report) {
            if (c.fromSink && report.state == State::Complete && report.hex == failsHex)
                throw std::bad_alloc();
            record(report);
        });
        const std::string before = folder.Write("before", 3000, 1);
        const std::string after = folder.Write("after", 70000, 2);
        const JobId failing = pool.Submit(fails, 0);
        const JobId first = pool.Submit({before, after}, 0);
        ASSERT_TRUE(reports.WaitEnded(3));
        EXPECT_EQ(reports.Of(failing).back().state, State::Failed);
        EXPECT_EQ(std::string(reports.Of(first).back().hex), Md5sumHex(before));
        EXPECT_EQ(std::string(reports.Of(first + 1).back().hex), Md5sumHex(after));
        pool.WaitIdle();
        EXPECT_EQ(OpenUnder(folder.Path("")), 0);
    }
}

// A reader stuck in a read that never returns (a hung mount) does not hold the pool's end: the
// pool goes within its patience, and the reader, let go later, tells nobody anything.
TEST(ReaderPool, GoesWhileAReaderIsStuckInARead) {
    CoreFolder folder;
    Reports reports;
    const auto gate = std::make_shared<Gate>();
    ReaderSeam seam({{"/stuck", gate}});
    std::atomic<bool> gone{false};
    std::atomic<int> afterwards{0};
    ReaderPool::Sink record = reports.Sink();
    auto pool = std::make_unique<ReaderPool>(2, [&](const ReadReport& report) {
        if (gone)
            ++afterwards;
        record(report);
    });
    const JobId stuck = pool->Submit(folder.Write("stuck", 5000, 1), 0);
    const JobId other = pool->Submit(folder.Write("other", 5000, 2), 0);
    ASSERT_TRUE(gate->AwaitReader(std::chrono::seconds(30)));
    ASSERT_TRUE(reports.WaitReports(other, 1));
    auto ending = std::async(std::launch::async, [&] { pool.reset(); });
    const bool ended = ending.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    gone = true;
    gate->Open();
    ending.wait();
    EXPECT_TRUE(ended) << "the pool waited on the stuck reader";
    // The reader goes on from the gate, closes its file, and reports nothing.
    ASSERT_TRUE(gate->AwaitPassed(std::chrono::seconds(30)));
    for (int i = 0; i < 3000 && OpenUnder(folder.Path("")) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(OpenUnder(folder.Path("")), 0);
    EXPECT_EQ(afterwards, 0);
    EXPECT_TRUE(reports.Of(stuck).empty());
}

// Every batch of the table through a pool of two readers, once per kernel: each file reports
// once, ends as it would on the scalar engine (the first kernel) with the values the scalar
// engine reports, and gets md5sum's digest; a read that throws ends its file alone; no reader
// holds more than one file open.
TEST(ReaderPoolLanes, EveryKernelGivesEveryFileWhatTheScalarEngineGives) {
    struct Case {
        const char* name;
        std::vector<std::size_t> sizes;
        std::size_t failing = static_cast<std::size_t>(-1); // its read throws
    };
    std::vector<std::size_t> spread;
    for (std::size_t i = 0; i < 90; ++i)
        spread.push_back(1 + (i * 37 % 90) * (i * 37 % 90) * 150); // up to 1.2 MB, scrambled
    // The one over the limit is written sparse.
    const std::size_t overTheLimit = static_cast<std::size_t>(digestcore::LaneFileLimit) + 4096;
    std::vector<std::size_t> overLimit(40, 70000);
    overLimit.insert(overLimit.begin() + 5, overTheLimit);
    const Case cases[] = {
        {"equal small files", std::vector<std::size_t>(150, 4096)},
        {"empty files among small ones", {0, 0, 5, 0, 64, 0, 55, 56, 0, 119, 120, 0, 1}},
        {"a file over the lanes' limit among others", overLimit},
        {"a spread of sizes", spread},
        {"a read that throws", std::vector<std::size_t>(30, 3000), 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CoreFolder folder;
        std::vector<std::string> paths;
        for (std::size_t i = 0; i < c.sizes.size(); ++i)
            paths.push_back(
                i == c.failing ? folder.Write("fails", c.sizes[i], 1)
                : c.sizes[i] == overTheLimit
                    ? folder.WriteSparse(std::to_string(i), static_cast<long long>(c.sizes[i]), 3)
                    : folder.Write(std::to_string(i), c.sizes[i], static_cast<unsigned>(i) + 2));
        std::vector<std::string> expected;
        for (const std::string& path : paths)
            expected.push_back(Md5sumHex(path));
        ReaderSeam seam({}, c.failing < paths.size() ? "/fails" : "");
        std::map<std::size_t, std::vector<int>> scalarValues;
        for (const LaneKernel kernel : TestedKernels()) {
            SCOPED_TRACE(LaneKernelName(kernel));
            Reports reports;
            ReaderPool pool(2, reports.Sink(), kernel);
            const JobId first = pool.Submit(paths, 0);
            ASSERT_TRUE(reports.WaitEnded(paths.size()));
            pool.WaitIdle();
            EXPECT_LE(pool.MostOpen(), 2u);
            for (std::size_t i = 0; i < paths.size(); ++i) {
                SCOPED_TRACE(paths[i]);
                const std::vector<ReadReport> made = reports.Of(first + i);
                ASSERT_FALSE(made.empty());
                EXPECT_EQ(
                    std::count_if(made.begin(), made.end(), [](auto& r) { return r.Final(); }), 1);
                if (i == c.failing) {
                    EXPECT_EQ(made.back().state, State::Failed);
                    continue;
                }
                EXPECT_EQ(made.back().state, State::Complete);
                EXPECT_EQ(std::string(made.back().hex), expected[i]);
                if (kernel == LaneKernel::Scalar) {
                    scalarValues[i] = ValuesOf(made);
                } else {
                    EXPECT_EQ(ValuesOf(made), scalarValues.at(i));
                }
            }
        }
    }
}

// A file held in a lane group and cancelled before the group is digested ends Stopped; the
// files beside it get their digests, and the group's files end in the order they were taken.
TEST(ReaderPoolLanes, AHeldFileCancelledBeforeItsDigestEndsStopped) {
    if (BestLaneKernel() == LaneKernel::Scalar)
        GTEST_SKIP() << "no lanes here";
    CoreFolder folder;
    const auto gate = std::make_shared<Gate>();
    ReaderSeam seam({{"/c", gate}});
    const std::vector<std::string> paths = {folder.Write("a", 3000, 1), folder.Write("b", 5000, 2),
                                            folder.Write("c", 7000, 3), folder.Write("d", 100, 4)};
    Reports reports;
    ReaderPool pool(1, reports.Sink());
    const JobId a = pool.Submit(paths, 0);
    // The reader stands in the read of c, with a and b held.
    ASSERT_TRUE(gate->AwaitReader(std::chrono::seconds(30)));
    EXPECT_TRUE(reports.Ended().empty());
    pool.Cancel(a);
    gate->Open();
    ASSERT_TRUE(reports.WaitEnded(4));
    EXPECT_EQ(reports.Ended(), (std::vector<JobId>{a, a + 1, a + 2, a + 3}));
    EXPECT_EQ(reports.Of(a).back().state, State::Stopped);
    for (std::size_t i = 1; i < paths.size(); ++i)
        EXPECT_EQ(std::string(reports.Of(a + i).back().hex), Md5sumHex(paths[i])) << paths[i];
}

// A file too large for the lanes is opened while the files before it are held; cancelled then,
// it ends Stopped and closed, and the next file is read from its own name.
TEST(ReaderPoolLanes, ALargeFileCancelledAfterItsOpenLeavesNothingOpen) {
    if (BestLaneKernel() == LaneKernel::Scalar)
        GTEST_SKIP() << "no lanes here";
    CoreFolder folder;
    const std::string a = folder.Write("a", 3000, 1);
    const std::string big =
        folder.WriteSparse("big", static_cast<long long>(digestcore::LaneFileLimit) + 4096, 2);
    const std::string c = folder.Write("c", 5000, 3);
    const std::string aHex = Md5sumHex(a);
    // The reader waits in the read of a until the big file's job is known.
    const auto gate = std::make_shared<Gate>();
    ReaderSeam seam({{"/a", gate}});
    Reports reports;
    ReaderPool::Sink record = reports.Sink();
    std::atomic<ReaderPool*> pool{nullptr};
    std::atomic<JobId> bigJob{0};
    // The first file's report comes as its group runs, with the big file open behind it.
    ReaderPool readers(1, [&](const ReadReport& report) {
        if (report.Final() && report.hex == aHex)
            pool.load()->Cancel(bigJob);
        record(report);
    });
    pool = &readers;
    const JobId first = readers.Submit({a, big, c}, 0);
    bigJob = first + 1;
    gate->Open();
    ASSERT_TRUE(reports.WaitEnded(3));
    readers.WaitIdle();
    EXPECT_EQ(reports.Of(first + 1).back().state, State::Stopped);
    EXPECT_EQ(std::string(reports.Of(first + 2).back().hex), Md5sumHex(c));
    EXPECT_EQ(OpenUnder(folder.Path("")), 0);
}

} // namespace
