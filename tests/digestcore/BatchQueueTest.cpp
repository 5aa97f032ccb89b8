// The stack of batches on the test's thread with real readers behind it: what the window is
// told and in which order when files finish out of order, when a batch comes in the middle of
// a file, when rows go while files are in flight, when the program ends, and under a flood of
// nested batches.
#include "PoolSupport.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

namespace {

using digestcore::BatchQueue;

std::size_t IndexOf(const std::vector<std::string>& log, const std::string& entry) {
    return static_cast<std::size_t>(std::find(log.begin(), log.end(), entry) - log.begin());
}

bool IsValue(const std::string& entry) {
    return !entry.empty() && entry.find_first_not_of("0123456789") == std::string::npos;
}

// Each name of `batch`, in order: its row, "reading" once it is open, its values rising, then
// its digest; nothing of another name in between.
void ExpectNamesInTurn(const std::vector<std::string>& log, const std::string& batch,
                       std::size_t names) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < names; ++i) {
        SCOPED_TRACE(batch + " name " + std::to_string(i));
        const std::string begin = batch + " begin " + std::to_string(i);
        const std::string finish = batch + " finish " + std::to_string(i);
        ASSERT_EQ(log.at(at), begin);
        ASSERT_EQ(log.at(++at), "reading");
        int last = -1;
        while (IsValue(log.at(++at))) {
            EXPECT_GT(std::stoi(log[at]), last);
            last = std::stoi(log[at]);
        }
        EXPECT_EQ(last, 100);
        ASSERT_EQ(log.at(at), finish);
        ++at;
    }
    ASSERT_EQ(log.at(at), batch + " end");
}

// A batch whose window side runs out of memory at one name's Begin or Finish.
class FailingBatch : public TestBatch {
public:
    enum class At { Begin, Finish };
    FailingBatch(TestHost& host, std::string name, std::vector<std::string> paths, At at,
                 std::size_t index)
        : TestBatch(host, std::move(name), std::move(paths)), FAt(at), FIndex(index) {}
    bool Begin(std::size_t index) override {
        if (FAt == At::Begin && index == FIndex)
            throw std::bad_alloc();
        return TestBatch::Begin(index);
    }
    void Finish(std::size_t index, const char* digest) override {
        if (FAt == At::Finish && index == FIndex)
            throw std::bad_alloc();
        TestBatch::Finish(index, digest);
    }

private:
    At FAt;
    std::size_t FIndex;
};

class BatchQueueTest : public testing::Test {
protected:
    std::vector<std::string> Small(const std::string& prefix, int count) {
        std::vector<std::string> paths;
        for (int i = 0; i < count; ++i)
            paths.push_back(folder.Write(prefix + std::to_string(i),
                                         100 + 97 * static_cast<std::size_t>(i),
                                         static_cast<unsigned>(i)));
        return paths;
    }
    void ExpectDigests(const TestBatch& batch, const std::vector<std::string>& paths) {
        for (std::size_t i = 0; i < paths.size(); ++i)
            EXPECT_EQ(batch.Digests[i], Md5sumHex(paths[i])) << paths[i];
    }
    void ArriveMidFile(const std::vector<std::string>& outerPaths);
    CoreFolder folder;
    TestHost host;
};

TEST_F(BatchQueueTest, FilesFinishedOutOfOrderAreShownInBatchOrder) {
    std::vector<std::string> paths = {folder.WriteSparse("big", 16LL << 20, 1)};
    for (const std::string& path : Small("small", 12))
        paths.push_back(path);
    BatchQueue queue(host, 4);
    TestBatch batch(host, "b", paths);
    queue.Run(Lend(batch));
    ExpectNamesInTurn(host.Log, "b", paths.size());
    ExpectDigests(batch, paths);
    EXPECT_LE(queue.Pool().MostOpen(), 4u);
}

// The batch that comes in while the big file is read runs to its end first; none of the big
// file's values shows meanwhile, and after it the big file shows as read again.
// With a big file first, read by the scalar engine, and with many small files, read in lane
// groups: the new batch arrives while the groups of the outer one are being read and digested.
TEST_F(BatchQueueTest, ABatchArrivingMidFileRunsToItsEndFirst) {
    const std::vector<std::string> bigFirst = {folder.WriteSparse("big", 64LL << 20, 2),
                                               folder.Write("after", 5000, 3)};
    for (const std::vector<std::string>& outerPaths : {bigFirst, Small("outer", 150)}) {
        SCOPED_TRACE(outerPaths.size());
        host.Log.clear();
        host.Shown.clear();
        ArriveMidFile(outerPaths);
    }
}

void BatchQueueTest::ArriveMidFile(const std::vector<std::string>& outerPaths) {
    const std::vector<std::string> innerPaths = Small("inner", 2);
    BatchQueue queue(host, 2);
    TestBatch outer(host, "outer", outerPaths);
    TestBatch inner(host, "inner", innerPaths);
    bool pushed = false;
    host.During = [&] {
        if (pushed || IndexOf(host.Log, "reading") == host.Log.size())
            return;
        pushed = true;
        queue.Run(Lend(inner));
        EXPECT_EQ(queue.Depth(), 2u) << "the new batch ran inside the dispatch";
    };
    queue.Run(Lend(outer));

    ASSERT_TRUE(pushed);
    const std::vector<std::string>& log = host.Log;
    const std::size_t innerBegin = IndexOf(log, "inner begin 0");
    const std::size_t innerEnd = IndexOf(log, "inner end");
    ASSERT_LT(innerEnd, IndexOf(log, "outer finish 0"));
    ExpectNamesInTurn({log.begin() + static_cast<std::ptrdiff_t>(innerBegin),
                       log.begin() + static_cast<std::ptrdiff_t>(innerEnd) + 1},
                      "inner", innerPaths.size());
    // Back to the first file: read again, its last value, or done already.
    const std::string next = log.at(innerEnd + 1);
    EXPECT_TRUE(next == "reading" || IsValue(next) || next == "outer finish 0") << next;
    ExpectDigests(inner, innerPaths);
    ExpectDigests(outer, outerPaths);
    EXPECT_EQ(host.Shown, (std::vector<std::string>{"outer", "inner", "outer"}))
        << "the outer batch did not show itself again";
}

// Four files in flight when the row of the first goes: it is read no further, nothing of it
// shows, and the batch goes on once its read is over.
TEST_F(BatchQueueTest, RemovingTheRowBeingReadWithFourFilesInFlight) {
    const std::vector<std::string> paths = folder.WriteBigOnes(6, 32LL << 20);
    BatchQueue queue(host, 4);
    TestBatch batch(host, "b", paths);
    std::size_t removedAt = 0;
    host.During = [&] {
        if (removedAt || IndexOf(host.Log, "reading") == host.Log.size())
            return;
        AwaitMostOpen(queue.Pool(), 4, std::chrono::seconds(30));
        EXPECT_EQ(queue.Pool().MostOpen(), 4u);
        batch.Remove(0);
        queue.RowsRemoved();
        removedAt = host.Log.size();
        host.Log.push_back("removed");
    };
    queue.Run(Lend(batch));

    ASSERT_NE(removedAt, 0u);
    EXPECT_EQ(batch.Digests[0], "-");
    EXPECT_EQ(host.Log.at(removedAt + 1), "b begin 1") << "the removed row's file showed on";
    for (std::size_t i = 1; i < paths.size(); ++i)
        EXPECT_EQ(batch.Digests[i], Md5sumHex(paths[i]));
    EXPECT_EQ(host.Log.back(), "b end");
}

// The program ends with files in flight: nothing more is shown or finished, and no reader
// holds a file once the queue returns.
TEST_F(BatchQueueTest, EndingWithReadsInFlight) {
    const std::vector<std::string> paths = folder.WriteBigOnes(6, 256LL << 20);
    BatchQueue queue(host, 4);
    TestBatch batch(host, "b", paths);
    std::size_t endedAt = 0;
    host.During = [&] {
        if (!endedAt && IndexOf(host.Log, "reading") < host.Log.size()) {
            host.FEnding = true;
            endedAt = host.Log.size();
        }
    };
    queue.Run(Lend(batch));

    ASSERT_NE(endedAt, 0u);
    EXPECT_EQ(host.Log.size(), endedAt) << host.Log.back();
    EXPECT_EQ(OpenUnder(folder.Path("")), 0);
    EXPECT_EQ(batch.Digests, std::vector<std::string>(paths.size(), "-"));
    EXPECT_EQ(queue.Depth(), 0u);
}

// A name that is no file: no "reading", no values, no digest; the batch goes on.
TEST_F(BatchQueueTest, NamesNotOpenedAreFinishedWithoutDigest) {
    const std::vector<std::string> paths = {folder.Path(""), folder.Path("missing"),
                                            folder.Write("file", 10, 1)};
    BatchQueue queue(host, 2);
    TestBatch batch(host, "b", paths);
    queue.Run(Lend(batch));
    EXPECT_EQ(host.Log,
              (std::vector<std::string>{"b begin 0", "b finish 0", "b begin 1", "b finish 1",
                                        "b begin 2", "reading", "100", "b finish 2", "b end"}));
    EXPECT_EQ(batch.Digests, (std::vector<std::string>{"", "", Md5sumHex(paths[2])}));
}

// 10,000 batches come in while a file is read: they wait on the stack as data and run in the
// order they came, each to its end, before the file they came in on is done; the readers never
// hold more files than there are readers.
TEST_F(BatchQueueTest, TenThousandNestedBatches) {
    constexpr int Nested = 10000;
    const std::string big = folder.WriteSparse("big", 8LL << 20, 5);
    const std::string small = folder.Write("small", 300, 6);
    BatchQueue queue(host, 0);
    std::vector<std::unique_ptr<TestBatch>> nested;
    std::size_t deepest = 0;
    host.During = [&] {
        deepest = std::max(deepest, queue.Depth());
        if (!nested.empty() || IndexOf(host.Log, "reading") == host.Log.size())
            return;
        for (int i = 0; i < Nested; ++i) {
            nested.push_back(std::make_unique<TestBatch>(host, "n" + std::to_string(i),
                                                         std::vector<std::string>{small}));
            queue.Run(Lend(*nested.back()));
        }
    };
    TestBatch outer(host, "outer", {big});
    queue.Run(Lend(outer));

    ASSERT_EQ(nested.size(), static_cast<std::size_t>(Nested));
    EXPECT_EQ(deepest, static_cast<std::size_t>(Nested) + 1);
    EXPECT_LE(queue.Pool().MostOpen(), queue.Pool().Readers());
    const std::string digest = Md5sumHex(small);
    for (int i = 0; i < Nested; ++i)
        ASSERT_EQ(nested[static_cast<std::size_t>(i)]->Digests[0], digest) << i;
    std::vector<std::string> ends;
    for (const std::string& entry : host.Log)
        if (entry.ends_with(" end"))
            ends.push_back(entry);
    ASSERT_EQ(ends.size(), static_cast<std::size_t>(Nested) + 1);
    for (int i = 0; i < Nested; ++i)
        ASSERT_EQ(ends[static_cast<std::size_t>(i)], "n" + std::to_string(i) + " end");
    EXPECT_EQ(ends.back(), "outer end");
}

// An exception in a batch's window side ends that batch, telling it how many names it never
// finished (the one it was at and those after); the batch it came in the middle of goes on and
// shows itself again, and the exception reaches whoever started the outer batch.
TEST_F(BatchQueueTest, ABatchThatThrowsEndsTellingWhatItDidNotFinish) {
    struct Case {
        FailingBatch::At at;
        std::size_t index;
        std::size_t unreached;
    };
    for (const Case c : {Case{FailingBatch::At::Begin, 2, 3}, Case{FailingBatch::At::Finish, 1, 4},
                         Case{FailingBatch::At::Begin, 0, 5}}) {
        SCOPED_TRACE(std::to_string(c.index) + (c.at == FailingBatch::At::Begin ? " begin" : ""));
        TestHost window;
        const std::vector<std::string> outerPaths = {folder.WriteSparse("big", 64LL << 20, 2),
                                                     folder.Write("after", 5000, 3)};
        const std::vector<std::string> innerPaths = Small("inner", 5);
        BatchQueue queue(window, 2);
        TestBatch outer(window, "outer", outerPaths);
        FailingBatch inner(window, "inner", innerPaths, c.at, c.index);
        bool pushed = false;
        window.During = [&] {
            if (pushed || IndexOf(window.Log, "reading") == window.Log.size())
                return;
            pushed = true;
            queue.Run(Lend(inner));
        };
        EXPECT_THROW(queue.Run(Lend(outer)), std::bad_alloc);
        const std::vector<std::string>& log = window.Log;
        EXPECT_LT(IndexOf(log, "inner end " + std::to_string(c.unreached)),
                  IndexOf(log, "outer finish 0"));
        for (std::size_t i = 0; i < c.index; ++i)
            EXPECT_EQ(inner.Digests[i], Md5sumHex(innerPaths[i]));
        EXPECT_EQ(log.back(), "outer end");
        ExpectDigests(outer, outerPaths);
        EXPECT_EQ(window.Shown, (std::vector<std::string>{"outer", "inner", "outer"}));
    }
}

// An exception while a file is read paced (a value shown) leaves nothing of the read behind:
// it is cancelled, so the one reader is free for the next batch, and its later reports reach
// no item.
TEST_F(BatchQueueTest, APacedReadLeftByAnExceptionIsCancelled) {
    BatchQueue queue(host, 1);
    auto file = std::make_unique<digestcore::FileDigest>();
    ASSERT_TRUE(file->Open(folder.Write("paced", 100000, 7).c_str()));
    host.OnProgress = [] { throw std::bad_alloc(); };
    char hex[digestcore::DigestTextSize] = {};
    EXPECT_THROW(queue.DigestPaced(std::move(file), hex), std::bad_alloc);
    host.OnProgress = nullptr;
    const std::vector<std::string> paths = Small("next", 2);
    TestBatch batch(host, "b", paths);
    queue.Run(Lend(batch));
    EXPECT_FALSE(host.Starved) << "the paced read held the reader";
    ExpectDigests(batch, paths);
}

// A report gathered while the window's thread goes to sleep does not wait for the next report:
// here that next one would never come, its file's read hanging. Without lanes: a lane group
// reports its first file only after it read the second, by design.
TEST_F(BatchQueueTest, AGatheredReportWakesTheSleepingWindow) {
    const auto first = std::make_shared<Gate>();
    const auto hung = std::make_shared<Gate>();
    ReaderSeam seam({{"/first", first}, {"/hung", hung}});
    const std::vector<std::string> paths = {folder.Write("first", 3000, 1),
                                            folder.Write("hung", 3000, 2)};
    BatchQueue queue(host, 1, LaneKernel::Scalar);
    TestBatch batch(host, "b", paths);
    // The first file is read only once the window sleeps; the second, behind it in the queue,
    // only once the first is finished: nothing else can wake the window for the first.
    host.OnWait = [&] {
        first->Open();
        if (IndexOf(host.Log, "b finish 0") < host.Log.size())
            hung->Open();
    };
    queue.Run(Lend(batch));
    EXPECT_FALSE(host.Starved) << "the first file's report waited for the second's";
    ExpectDigests(batch, paths);
}

// The program ends while a reader hangs in a read: the queue returns and goes within the
// readers' patience, the hung reader left behind.
TEST_F(BatchQueueTest, EndingWhileAReaderHangs) {
    const auto gate = std::make_shared<Gate>();
    ReaderSeam seam({{"/hung", gate}});
    TestBatch batch(host, "b", {folder.Write("hung", 3000, 1)});
    std::thread ender([&] {
        if (gate->AwaitReader(std::chrono::seconds(30)))
            host.Post([&] { host.FEnding = true; });
    });
    auto ending = std::async(std::launch::async, [&] {
        BatchQueue queue(host, 1);
        queue.Run(Lend(batch));
    });
    const bool ended = ending.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    gate->Open();
    ending.wait();
    ender.join();
    EXPECT_TRUE(ended) << "the queue waited on the hung reader";
    EXPECT_EQ(batch.Digests[0], "-");
}

// A batch whose names come from another thread while it runs, as a folder's walk hands them
// over: the producer wakes the window for each name and once at the end.
class GrowingBatch : public digestcore::Batch {
public:
    GrowingBatch(TestHost& host, std::vector<std::string> all)
        : Digests(all.size(), "-"), FHost(host), FAll(std::move(all)) {}
    ~GrowingBatch() override {
        if (FProducer.joinable())
            FProducer.join();
    }
    // The first name alone, then the rest only once it has begun (or after `patience`), so
    // a queue that waited for every name before beginning is caught.
    void Produce(std::chrono::seconds patience) {
        FProducer = std::thread([this, patience] {
            Hand(0);
            const auto limit = std::chrono::steady_clock::now() + patience;
            while (FBegun == 0 && std::chrono::steady_clock::now() < limit)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            BegunBeforeTheRest = FBegun > 0;
            for (std::size_t i = 1; i < FAll.size(); ++i)
                Hand(i);
            {
                const std::lock_guard lock(FMutex);
                FDone = true;
            }
            FHost.Post([] {});
        });
    }
    std::size_t Count() const override { return FPaths.size(); }
    const std::string& Path(std::size_t index) const override { return FPaths[index]; }
    bool Begin(std::size_t index) override {
        ++FBegun;
        FHost.Log.push_back("g begin " + std::to_string(index));
        return true;
    }
    bool Stands(std::size_t) const override { return true; }
    void Finish(std::size_t index, const char* digest) override {
        Digests[index] = digest ? digest : "";
        FHost.Log.push_back("g finish " + std::to_string(index));
    }
    void End(std::size_t) override { FHost.Log.push_back("g end"); }
    bool Growing() override {
        const std::lock_guard lock(FMutex);
        FPaths.insert(FPaths.end(), FPending.begin(), FPending.end());
        FPending.clear();
        return !FDone;
    }

    std::atomic<bool> BegunBeforeTheRest{false};
    std::vector<std::string> Digests;

private:
    void Hand(std::size_t index) {
        {
            const std::lock_guard lock(FMutex);
            FPending.push_back(FAll[index]);
        }
        FHost.Post([] {});
    }

    TestHost& FHost;
    std::vector<std::string> FAll;
    std::vector<std::string> FPaths;
    std::atomic<std::size_t> FBegun{0};
    std::mutex FMutex;
    std::vector<std::string> FPending; // under FMutex
    bool FDone = false;                // under FMutex
    std::thread FProducer;
};

// More names than the readers are handed at once, coming while the batch runs: it begins with
// the first, takes each in turn and ends once, after the last.
TEST_F(BatchQueueTest, ABatchThatGrowsWhileItRunsBeginsAtOnceAndEndsAfterItsLastName) {
    const std::vector<std::string> paths =
        Small("grown", static_cast<int>(BatchQueue::ReadAhead) + 40);
    BatchQueue queue(host, 2);
    GrowingBatch batch(host, paths);
    batch.Produce(std::chrono::seconds(20));
    queue.Run(Lend(batch));
    EXPECT_TRUE(batch.BegunBeforeTheRest);
    ExpectNamesInTurn(host.Log, "g", paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i)
        EXPECT_EQ(batch.Digests[i], Md5sumHex(paths[i])) << paths[i];
}

} // namespace
