// DigestFile: the values the gauge takes, the digest text, and the names it must refuse.
#include "DigestFileSupport.h"
#include "RefusedNames.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const EmptyDigest = "d41d8cd98f00b204e9800998ecf8427e";

struct GaugeCase {
    std::size_t size;
    int gaugeBefore;
    // Every recorded position must be a multiple of this or the file's full size.
    std::size_t chunk;
    std::vector<int> values; // as the gauge shows them, in order
    long long firstAt;       // bytes read when the first value appears
    long long lastAt;        // and when the last one does
};

TEST_F(DigestFileTest, GaugeClimbsInTheStepsOfItsChunks) {
    // Fractions are dropped, as 32768 of 524289 bytes is 6.25 % and shows 6, but the values are
    // not exact shares cut down: the fourth chunk ends at 131072 bytes, just under 25 %, and 25 is
    // expected.
    const std::vector<int> everyChunkOf524289 = {6,  12, 18, 25, 31, 37, 43, 50,
                                                 56, 62, 68, 75, 81, 87, 93, 100};
    // For 10000 bytes, 4096 read show 40, 8192 show 81, and the last 1808 bytes bring 100. In the
    // row of 524288 bytes a chunk is worth about 0.78 %, less than one step, so no percent is
    // skipped. One byte more and the chunk expected is 32768 instead of 4096.
    const std::vector<GaugeCase> cases = {
        {1, 0, 4096, {100}, 1, 1},
        {2000, 0, 4096, {100}, 2000, 2000},
        {4096, 0, 4096, {100}, 4096, 4096},
        {10000, 0, 4096, {40, 81, 100}, 4096, 10000},
        // The first chunk gives 0 %: the gauge keeps what it showed until the second chunk.
        {524288, 100, 4096, Percentages(1, 100), 8192, 524288},
        // The last byte, after 16 full chunks, changes nothing.
        {524289, 0, 32768, everyChunkOf524289, 32768, 524288},
    };
    ASSERT_NO_FATAL_FAILURE(ShowSettled());
    for (const GaugeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " bytes");
        const std::string path = WriteFile("gauge.bin", RandomBytes(c.size, 7));
        // Set before the watcher is attached, so this value is not recorded as a step.
        form->stepFg->SetProgress(c.gaugeBefore);
        GaugeWatcher watcher(form->stepFg, Canonical(path));

        ASSERT_EQ(form->DigestFile(path.c_str()), 0);

        EXPECT_EQ(watcher.Values(), c.values);
        // Stops here when nothing was recorded, since front() and back() of an empty vector are
        // undefined.
        ASSERT_FALSE(watcher.Steps().empty());
        EXPECT_EQ(watcher.Steps().front().position, c.firstAt);
        EXPECT_EQ(watcher.Steps().back().position, c.lastAt);
        for (const GaugeStep& step : watcher.Steps())
            EXPECT_TRUE(step.position % static_cast<long long>(c.chunk) == 0 ||
                        step.position == static_cast<long long>(c.size))
                << "read " << step.position << " bytes when the gauge showed " << step.value;
        EXPECT_EQ(form->Label3->Caption(), "Calculating...");
    }
}

TEST_F(DigestFileTest, EmptyFileLeavesTheGaugeAlone) {
    ASSERT_NO_FATAL_FAILURE(ShowSettled());
    const std::string path = WriteFile("empty", "");
    // Neither 0 nor 100, so a reset as well as a jump to full would show.
    form->stepFg->SetProgress(57);
    GaugeWatcher watcher(form->stepFg, Canonical(path));

    ASSERT_EQ(form->DigestFile(path.c_str()), 0);

    EXPECT_TRUE(watcher.Steps().empty());
    EXPECT_EQ(form->stepFg->Progress(), 57);
    // Both sides are C strings: EXPECT_EQ would compare their addresses, not their text.
    EXPECT_STREQ(form->DigestText(), EmptyDigest);
    EXPECT_EQ(form->Label3->Caption(), "Calculating...");
}

TEST_F(DigestFileTest, NextFileKeepsTheFullGaugeUntilItsFirstPercent) {
    ASSERT_NO_FATAL_FAILURE(ShowSettled());
    const std::string first = WriteFile("first.bin", RandomBytes(3000, 1));
    ASSERT_EQ(form->DigestFile(first.c_str()), 0);
    ASSERT_EQ(form->stepFg->Progress(), 100);

    const std::string next = WriteFile("next.bin", RandomBytes(500000, 2));
    GaugeWatcher watcher(form->stepFg, Canonical(next));
    ASSERT_EQ(form->DigestFile(next.c_str()), 0);

    // No 0 % from the first chunk: the next thing shown is 1 %, after the second chunk.
    ASSERT_FALSE(watcher.Steps().empty());
    // 4096 of 500000 bytes is 0.8 %, which counts as 0, and 8192 is 1.6 %, which counts as 1.
    EXPECT_EQ(watcher.Steps().front(), (GaugeStep{8192, 1}));
    EXPECT_EQ(watcher.Values(), Percentages(1, 100));
}

TEST_F(DigestFileTest, DigestTextAgreesWithQtAndMd5sum) {
    // MD5 pads to blocks of 64 bytes with at least 9 bytes of its own, so 55 bytes still fit in
    // one block and 56 need a second. The larger sizes lie around one chunk of 4096 and around
    // 524288, where the chunk size changes.
    const std::vector<std::size_t> sizes = {0,    1,    3,    55,    56,     63,     64,     65,
                                            4095, 4096, 4097, 10000, 524288, 524289, 1048589};
    for (const std::size_t size : sizes) {
        SCOPED_TRACE(testing::Message() << size << " bytes");
        const std::string bytes = RandomBytes(size, static_cast<std::uint32_t>(size));
        const std::string path = WriteFile("file" + std::to_string(size), bytes);
        ASSERT_EQ(form->DigestFile(path.c_str()), 0);
        EXPECT_EQ(form->DigestText(), OracleMd5(bytes));
        EXPECT_EQ(form->DigestText(), OracleMd5OfFile(path));
    }
}

TEST_F(DigestFileTest, NameIsUsedAsBytes) {
    const std::string bytes = RandomBytes(777, 3);
    // These bytes are not valid UTF-8, so a name decoded to text and encoded again would no longer
    // lead to the file.
    const std::string path = WriteFile("caf\xe9-\xff\xfe.bin", bytes);
    EXPECT_EQ(form->DigestFile(path.c_str()), 0);
    EXPECT_EQ(form->DigestText(), OracleMd5(bytes));
}

TEST_F(DigestFileTest, FollowsSymbolicLinksToRegularFiles) {
    const std::string bytes = RandomBytes(9000, 4);
    const std::string target = WriteFile("target.bin", bytes);
    const std::string link = PathOf("link");
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    ASSERT_EQ(form->DigestFile(link.c_str()), 0);
    EXPECT_EQ(form->DigestText(), OracleMd5(bytes));
}

// Kernel files report a size of 0 and still yield their text when read.
TEST_F(DigestFileTest, FileMeasuredEmptyIsDigestedToItsLastByte) {
    const char* const path = "/proc/self/cmdline";
    struct stat st {};
    if (::stat(path, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != 0)
        GTEST_SKIP() << path << " is not a regular file measured empty here";
    const std::string bytes = ReadBytes(path);
    ASSERT_FALSE(bytes.empty());
    ASSERT_NO_FATAL_FAILURE(ShowSettled());
    form->stepFg->SetProgress(0);

    ASSERT_EQ(form->DigestFile(path), 0);

    EXPECT_EQ(form->DigestText(), OracleMd5(bytes));
    // The gauge was set to 0 above, so the 100 comes from this call, unlike a file that is really
    // empty, which leaves the gauge as it was.
    EXPECT_EQ(form->stepFg->Progress(), 100);
}

// The kernel's view of this process's memory is a regular file whose first page cannot be read.
TEST_F(DigestFileTest, ReadErrorIsAFailure) {
    const char* const path = "/proc/self/mem";
    struct stat st {};
    if (::stat(path, &st) != 0 || !S_ISREG(st.st_mode))
        GTEST_SKIP() << path << " is not a regular file here";
    ASSERT_NO_FATAL_FAILURE(ShowSettled());
    const std::string earlier = WriteFile("earlier", "abc");
    ASSERT_EQ(form->DigestFile(earlier.c_str()), 0);
    form->stepFg->SetProgress(37);
    // Counted after the earlier digest, so that only the failing call can change the number.
    const std::size_t descriptors = OpenDescriptorCount();

    // Opening succeeds here and the first read fails, so this covers the way out that has a
    // descriptor to close.
    EXPECT_EQ(form->DigestFile(path), -1);

    // This is the MD5 of "abc", the earlier file: a failed call leaves the last good digest in
    // place.
    EXPECT_STREQ(form->DigestText(), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(form->stepFg->Progress(), 37);
    EXPECT_EQ(OpenDescriptorCount(), descriptors) << "the file was left open";
}

// A handler run while waiting messages are dispatched may start a second batch and remove the
// row whose caption the path was taken from; the first file still comes out right.
TEST_F(DigestFileTest, HandlersRunOnceTheFileIsOpenAndBeforeItIsRead) {
    const std::string bytes = RandomBytes(20000, 5);
    // On the heap so that the handler can free the name while DigestFile is still running;
    // DigestFile must not use its argument again after the dispatch.
    auto path = std::make_unique<std::string>(WriteFile("outer.bin", bytes));
    const std::string canonical = Canonical(*path);
    const std::string other = WriteFile("inner.bin", RandomBytes(100, 6));
    std::string captionSeen;
    // -2 stands for a handler that did not run, because -1 already means a file that is not open,
    // or a failed digest.
    long long offsetSeen = -2;
    int innerResult = -2;
    // Queued, so it does not run here but inside the DigestFile call below, when that dispatches
    // the waiting messages.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&] {
            captionSeen = form->Label3->Caption();
            offsetSeen = OpenFileOffset(canonical);
            // A second digest on the same form, nested in the first: it must leave nothing behind
            // that enters the outer file's digest.
            innerResult = form->DigestFile(other.c_str());
            path.reset();
        },
        Qt::QueuedConnection);

    ASSERT_EQ(form->DigestFile(path->c_str()), 0);

    EXPECT_EQ(captionSeen, "Calculating...");
    // An offset of 0 means open with nothing read yet; -1 would mean that the file was not open.
    EXPECT_EQ(offsetSeen, 0);
    EXPECT_EQ(innerResult, 0);
    EXPECT_EQ(path, nullptr);
    EXPECT_EQ(form->DigestText(), OracleMd5(bytes));
}

// The size is measured once the waiting messages are dispatched: a file a handler lengthened
// then is read in the steps of its new length.
TEST_F(DigestFileTest, FileGrownInTheDispatchIsMeasuredAfterIt) {
    ASSERT_NO_FATAL_FAILURE(ShowSettled());
    const std::string bytes = RandomBytes(10000, 8);
    const std::string path = WriteFile("grown.bin", bytes.substr(0, 2000));
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { WriteFile("grown.bin", bytes); }, Qt::QueuedConnection);
    GaugeWatcher watcher(form->stepFg, Canonical(path));

    ASSERT_EQ(form->DigestFile(path.c_str()), 0);

    // These are the steps of 10000 bytes in the table above; the 2000 bytes there at the call
    // would give a single 100.
    EXPECT_EQ(watcher.Values(), (std::vector<int>{40, 81, 100}));
    EXPECT_EQ(form->DigestText(), OracleMd5(bytes));
}

// Exit handled while the file waits to be read: the program ends without reading it first.
TEST_F(DigestFileTest, EndingProgramIsNotKeptWaitingForTheFile) {
    const std::string path = WriteFile("big.bin", RandomBytes(600000, 7));
    const std::string canonical = Canonical(path);
    // A first chunk of 4096 or 32768 out of 600000 bytes would give 0 or 5 %, and the whole file
    // 100, so a gauge still at 7 shows that the reading never got under way.
    form->stepFg->SetProgress(7);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { Application->Terminate(); }, Qt::QueuedConnection);

    EXPECT_EQ(form->DigestFile(path.c_str()), -1);
    EXPECT_EQ(form->stepFg->Progress(), 7) << "the file was read";
    EXPECT_EQ(OpenFileOffset(canonical), -1) << "the file was left open";
}

TEST_F(DigestFileTest, RefusedNamesChangeNothing) {
    ASSERT_NO_FATAL_FAILURE(ShowSettled());
    const std::string earlier = WriteFile("earlier", "abc");
    ASSERT_EQ(form->DigestFile(earlier.c_str()), 0);
    for (const RefusedName& name : RefusedNames()) {
        SCOPED_TRACE(name.what);
        const std::string path = name.make(folder.Path());
        // Differs from the "Calculating..." that the earlier digest left, so a caption set for a
        // refused name would be noticed.
        form->Label3->SetCaption("Completed");
        form->stepFg->SetProgress(37);
        bool handlerRan = false;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&] { handlerRan = true; }, Qt::QueuedConnection);
        // The path goes in as it is, since Canonical throws for a name that leads nowhere; only
        // the absence of steps matters here, not their positions.
        GaugeWatcher watcher(form->stepFg, path);

        const std::size_t descriptors = OpenDescriptorCount();
        int result = 0;
        {
            // The block ends the guard's life with the one call it covers.
            HangGuard guard(std::string("DigestFile on ") + name.what);
            result = form->DigestFile(path.c_str());
        }

        EXPECT_EQ(result, -1);
        EXPECT_STREQ(form->DigestText(), "900150983cd24fb0d6963f7d28e17f72");
        EXPECT_EQ(form->Label3->Caption(), "Completed");
        EXPECT_EQ(form->stepFg->Progress(), 37);
        EXPECT_TRUE(watcher.Steps().empty());
        EXPECT_FALSE(handlerRan) << "messages were dispatched for a file that was not opened";
        EXPECT_EQ(OpenDescriptorCount(), descriptors);
        // Runs the handler still waiting in the queue while handlerRan exists. Left there, it
        // would run in a later turn and write through a reference to a variable that is gone.
        QCoreApplication::processEvents();
    }
}

} // namespace
