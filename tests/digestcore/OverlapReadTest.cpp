// A large file hashed on a second thread while the next block is read: the same digest and the
// same reports as a read one chunk at a time, at the edges of the blocks and chunks, and the
// thread gone when the read returns, also when it was stopped. In the pool's test program, so
// that the ThreadSanitizer build runs it too.
#include "DigestCore.h"
#include "Files.h"
#include "Md5Oracle.h"
#include "ReadRule.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <string>
#include <vector>

namespace {

using digestcore::FileDigest;
using digestcore::LargeChunk;
using digestcore::OverlapBlock;
using digestcore::OverlapLimit;
using digestcore::ReadCallbacks;
using digestcore::ReadOutcome;

std::size_t ThreadsOfThisProcess() {
    std::size_t count = 0;
    DIR* tasks = ::opendir("/proc/self/task");
    if (!tasks)
        return 0;
    while (const dirent* entry = ::readdir(tasks))
        count += entry->d_name[0] != '.';
    ::closedir(tasks);
    return count;
}

// The percentages a read one chunk at a time gives a large file: a hundredth of the size as
// the divisor, a value told only when it changes.
std::vector<long long> ChunkPercentages(long long size) {
    std::vector<long long> values;
    long long last = 0;
    for (long long position = 0; position < size;) {
        position = std::min(position + static_cast<long long>(LargeChunk), size);
        if (position / (size / 100) != last)
            values.push_back(last = position / (size / 100));
    }
    return values;
}

struct Read {
    ReadOutcome outcome{};
    std::vector<long long> percentages;
    int chunks = 0;
    std::size_t threadsWhileRead = 0;
    std::string hex;
};

// Reads `path` whole, or until `stopAt` chunks were reported.
Read ReadFile(const std::string& path, int stopAt = -1) {
    Read read;
    FileDigest file;
    if (!file.Open(path.c_str()))
        return read;
    static unsigned char buffer[digestcore::BufferSize];
    ReadCallbacks callbacks;
    callbacks.progress = [&](long long p) { read.percentages.push_back(p); };
    callbacks.proceed = [&] {
        if (++read.chunks == 1)
            read.threadsWhileRead = ThreadsOfThisProcess();
        return read.chunks != stopAt;
    };
    read.outcome = file.Read(buffer, callbacks);
    if (read.outcome == ReadOutcome::Complete) {
        char hex[digestcore::DigestTextSize];
        file.Hex(hex);
        read.hex = hex;
    }
    return read;
}

class OverlapReadTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.IsValid());
        if (digestcore::UsableCores() < 2)
            GTEST_SKIP() << "one core: every file is read in turn";
    }
    std::string Write(const std::string& name, std::size_t size) {
        if (bytes.empty())
            bytes = RandomBytes(static_cast<std::size_t>(OverlapLimit) + 2 * OverlapBlock, 17);
        return folder.Write(name, std::string_view(bytes).substr(0, size));
    }
    TempFolder folder;
    std::string bytes;
};

TEST_F(OverlapReadTest, GivesTheDigestAndReportsOfAReadInTurn) {
    const auto limit = static_cast<std::size_t>(OverlapLimit);
    const struct {
        std::size_t size;
        bool overlapped;
    } cases[] = {
        {limit - 1, false},
        {limit, true},
        {limit + 1, true},                      // a last block of one byte
        {limit + LargeChunk + 5, true},         // a short chunk ends the last block
        {limit + OverlapBlock - 1, true},       // the last block one byte short of full
        {limit + 2 * OverlapBlock, true},       // ends on a block's edge
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " bytes");
        const std::string path = Write("f" + std::to_string(c.size), c.size);
        const std::size_t before = ThreadsOfThisProcess();
        const Read read = ReadFile(path);
        EXPECT_EQ(read.outcome, ReadOutcome::Complete);
        EXPECT_EQ(read.hex, OracleMd5OfFile(path));
        EXPECT_EQ(read.chunks, static_cast<int>((c.size + LargeChunk - 1) / LargeChunk));
        EXPECT_EQ(read.percentages, ChunkPercentages(static_cast<long long>(c.size)));
        EXPECT_EQ(read.threadsWhileRead, before + (c.overlapped ? 1 : 0));
        EXPECT_EQ(ThreadsOfThisProcess(), before);
    }
}

// Stopped inside a block and on its last chunk: no more chunks are reported, and the hashing
// thread has ended by the time the read returns.
TEST_F(OverlapReadTest, StopsAtTheChunkAskedAndLeavesNoThread) {
    const std::string path = Write("big", static_cast<std::size_t>(OverlapLimit) + 7);
    const int perBlock = static_cast<int>(OverlapBlock / LargeChunk);
    for (const int stopAt : {1, perBlock, perBlock + 1, 3 * perBlock - 1}) {
        SCOPED_TRACE(testing::Message() << "stopped at chunk " << stopAt);
        const std::size_t before = ThreadsOfThisProcess();
        const Read read = ReadFile(path, stopAt);
        EXPECT_EQ(read.outcome, ReadOutcome::Stopped);
        EXPECT_EQ(read.chunks, stopAt);
        EXPECT_EQ(read.threadsWhileRead, before + 1);
        EXPECT_EQ(ThreadsOfThisProcess(), before);
    }
}

} // namespace
