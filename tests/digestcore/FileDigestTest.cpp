// The digest core on real files: what it reports while it reads, the digest against md5sum,
// and the names it must not open, with what opening them could do to the process.
#include "Descriptors.h"
#include "DigestCore.h"
#include "Files.h"
#include "HangGuard.h"
#include "Md5Oracle.h"
#include "RefusedNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using digestcore::FileDigest;
using digestcore::ReadCallbacks;
using digestcore::ReadOutcome;

class FileDigestTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.IsValid());
        dir = folder.Path();
    }
    std::string Write(const std::string& name, const std::string& bytes) const {
        return folder.Write(name, bytes);
    }
    TempFolder folder;
    std::string dir;
};

std::string Md5sum(const std::string& path) {
    return OracleMd5OfFile(path);
}

// What a read reported: the percentages in order and the chunks hashed.
struct Report {
    std::vector<long long> percentages;
    int chunks = 0;
    ReadOutcome outcome{};
    std::string hex;
};

Report ReadWhole(const std::string& path) {
    Report report;
    FileDigest file;
    if (!file.Open(path.c_str()))
        return report;
    static unsigned char buffer[digestcore::BufferSize];
    ReadCallbacks callbacks;
    callbacks.progress = [&](long long p) { report.percentages.push_back(p); };
    callbacks.proceed = [&] { return ++report.chunks > 0; };
    report.outcome = file.Read(buffer, callbacks);
    char hex[digestcore::DigestTextSize];
    file.Hex(hex);
    report.hex = hex;
    return report;
}

std::vector<long long> Range(long long from, long long to) {
    std::vector<long long> values;
    for (long long v = from; v <= to; ++v)
        values.push_back(v);
    return values;
}

TEST_F(FileDigestTest, ReportsEachChangedPercentageAndAgreesWithMd5sum) {
    const struct {
        std::size_t size;
        int chunks;
        std::vector<long long> percentages;
    } cases[] = {
        {0, 0, {}},
        {1, 1, {100}},
        {4096, 1, {100}},
        {4097, 2, {99, 100}},
        {10000, 3, {40, 81, 100}},
        // The first chunk gives 0 %, which is no change.
        {524288, 128, Range(1, 100)},
        // 16 chunks reach 100; the 17th, of one byte, changes nothing.
        {524289, 17, {6, 12, 18, 25, 31, 37, 43, 50, 56, 62, 68, 75, 81, 87, 93, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " bytes");
        const std::string path = Write("f" + std::to_string(c.size), RandomBytes(c.size, 9));
        const Report report = ReadWhole(path);
        EXPECT_EQ(report.outcome, ReadOutcome::Complete);
        EXPECT_EQ(report.chunks, c.chunks);
        EXPECT_EQ(report.percentages, c.percentages);
        EXPECT_EQ(report.hex, Md5sum(path));
    }
}

// The percentages a read one chunk at a time gives a file larger than the small-file limit:
// a hundredth of its size as the divisor, a value told only when it changes.
std::vector<long long> ChunkByChunk(long long size) {
    std::vector<long long> values;
    long long last = 0;
    for (long long position = 0; position < size;) {
        position = std::min(position + static_cast<long long>(digestcore::LargeChunk), size);
        if (position / (size / 100) != last)
            values.push_back(last = position / (size / 100));
    }
    return values;
}

// A large file is read several chunks per call into the kernel: wherever its end falls in such
// a call, every chunk is reported as a read of one chunk at a time would, and the digest covers
// every byte.
TEST_F(FileDigestTest, LargeFilesReportEveryChunkWhereverTheReadCallsEnd) {
    constexpr std::size_t chunk = digestcore::LargeChunk, block = digestcore::BufferSize;
    const std::size_t start = 5 * block; // past the small-file limit
    const std::string bytes = RandomBytes(start + 2 * block, 11);
    for (const std::size_t size :
         {start - 1, start, start + 1, start + chunk + 5, start + block - 1, start + 2 * block}) {
        SCOPED_TRACE(testing::Message() << size << " bytes");
        const std::string path = Write("f" + std::to_string(size), bytes.substr(0, size));
        const Report report = ReadWhole(path);
        EXPECT_EQ(report.outcome, ReadOutcome::Complete);
        EXPECT_EQ(report.chunks, static_cast<int>((size + chunk - 1) / chunk));
        EXPECT_EQ(report.percentages, ChunkByChunk(static_cast<long long>(size)));
        EXPECT_EQ(report.hex, Md5sum(path));
    }
}

// Whatever happens between chunks (a nested read into the same buffer, the file growing), the
// digest covers every byte of the file as it was read, and no chunk is lost to the buffer.
TEST_F(FileDigestTest, BetweenChunksTheBufferIsFreeAndTheFileMayGrow) {
    const std::string bytes = RandomBytes(600000, 3);
    const std::string path = Write("grows", bytes);
    const std::string more = RandomBytes(70000, 4);
    static unsigned char buffer[digestcore::BufferSize];
    FileDigest file;
    ASSERT_TRUE(file.Open(path.c_str()));
    std::vector<long long> percentages;
    int chunks = 0;
    ReadCallbacks callbacks;
    callbacks.progress = [&](long long p) { percentages.push_back(p); };
    callbacks.proceed = [&] {
        std::memset(buffer, 0xa5, sizeof buffer);
        // Another file digested in the same buffer meanwhile.
        const std::string other = Write("other", RandomBytes(40000, 5));
        const Report nested = ReadWhole(other);
        EXPECT_EQ(nested.hex, Md5sum(other));
        if (++chunks == 2)
            std::ofstream(path, std::ios::binary | std::ios::app)
                .write(more.data(), static_cast<std::streamsize>(more.size()));
        return true;
    };
    ASSERT_EQ(file.Read(buffer, callbacks), ReadOutcome::Complete);
    char hex[digestcore::DigestTextSize];
    file.Hex(hex);
    EXPECT_EQ(hex, Md5sum(path));
    EXPECT_EQ(chunks, (600000 + 70000 + 32767) / 32768);
    ASSERT_FALSE(percentages.empty());
    EXPECT_GT(percentages.back(), 100) << "read past the measured size";
}

// Also inside a read call of several chunks, and on the last chunk of one.
TEST_F(FileDigestTest, ProceedSaysStopAndTheReadingStops) {
    const std::string path = Write("big", RandomBytes(1 << 20, 6));
    const int perCall = static_cast<int>(digestcore::BufferSize / digestcore::LargeChunk);
    for (const int stopAt : {1, 3, perCall, perCall + 1}) {
        SCOPED_TRACE(testing::Message() << "stopped at chunk " << stopAt);
        static unsigned char buffer[digestcore::BufferSize];
        FileDigest file;
        ASSERT_TRUE(file.Open(path.c_str()));
        int chunks = 0;
        ReadCallbacks callbacks;
        callbacks.proceed = [&] { return ++chunks < stopAt; };
        EXPECT_EQ(file.Read(buffer, callbacks), ReadOutcome::Stopped);
        EXPECT_EQ(chunks, stopAt);
    }
}

// A file read whole into memory for the lanes reports as a hashed read does, chunk by chunk at
// the same positions, and holds exactly the file's bytes; one that outgrew its room, as a file
// growing while read does, is hashed from its first byte instead. A stop is a stop.
TEST_F(FileDigestTest, AHeldReadReportsAsAHashedOneAndHoldsTheBytes) {
    const std::size_t sizes[] = {0, 1, 4096, 4097, 10000, 524288, 524289, (1u << 20) + 13};
    for (const std::size_t size : sizes) {
        const std::string bytes = RandomBytes(size, 21);
        const std::string path = Write("h" + std::to_string(size), bytes);
        const Report hashed = ReadWhole(path);
        for (const bool roomy : {true, false}) {
            SCOPED_TRACE(testing::Message()
                         << size << " bytes, room " << (roomy ? "enough" : "short"));
            if (!roomy && size < 2)
                continue;
            FileDigest file;
            ASSERT_TRUE(file.Open(path.c_str()));
            std::vector<unsigned char> room(roomy ? size + 1 : size / 2);
            Report held;
            ReadCallbacks callbacks;
            callbacks.progress = [&](long long p) { held.percentages.push_back(p); };
            callbacks.proceed = [&] { return ++held.chunks > 0; };
            digestcore::HeldRead read;
            ASSERT_EQ(file.ReadHeld(room, read, callbacks), ReadOutcome::Complete);
            EXPECT_EQ(read.hashed, !roomy);
            // A room cut short splits chunks where it ends, as a file that grows splits them
            // where it was measured: the values still climb to the end.
            if (roomy) {
                EXPECT_EQ(held.percentages, hashed.percentages);
                EXPECT_EQ(held.chunks, hashed.chunks);
            } else {
                EXPECT_TRUE(std::is_sorted(held.percentages.begin(), held.percentages.end()));
                EXPECT_EQ(held.percentages.back(), 100);
            }
            if (roomy) {
                ASSERT_EQ(read.size, size);
                EXPECT_TRUE(std::equal(
                    bytes.begin(), bytes.end(), room.begin(),
                    [](char a, unsigned char b) { return static_cast<unsigned char>(a) == b; }));
            } else {
                char hex[digestcore::DigestTextSize];
                file.Hex(hex);
                EXPECT_EQ(hex, hashed.hex);
            }
        }
    }
    const std::string path = Write("stopped", RandomBytes(1 << 20, 6));
    FileDigest file;
    ASSERT_TRUE(file.Open(path.c_str()));
    std::vector<unsigned char> room((1 << 20) + 1);
    digestcore::HeldRead read;
    int chunks = 0;
    ReadCallbacks callbacks;
    callbacks.proceed = [&] { return ++chunks < 3; };
    EXPECT_EQ(file.ReadHeld(room, read, callbacks), ReadOutcome::Stopped);
    EXPECT_EQ(chunks, 3);
}

// A held read ends at the file's end as it stands when read, not at the size measured when it
// was opened: a file grown since is held whole, one cut since holds what is left.
TEST_F(FileDigestTest, AHeldReadTakesTheFileAsItStandsWhenRead) {
    struct Case {
        std::size_t opened, read;
    };
    for (const Case c : {Case{4096, 10000}, Case{0, 3000}, Case{524288, 600000}, Case{4096, 100},
                         Case{600000, 524288}, Case{600000, 0}}) {
        SCOPED_TRACE(testing::Message()
                     << c.opened << " bytes when opened, " << c.read << " when read");
        const std::string bytes = RandomBytes(std::max(c.opened, c.read), 23);
        const std::string path = Write("changes", bytes.substr(0, c.opened));
        FileDigest file;
        ASSERT_TRUE(file.Open(path.c_str()));
        Write("changes", bytes.substr(0, c.read));
        std::vector<unsigned char> room(1 << 20);
        digestcore::HeldRead read;
        ASSERT_EQ(file.ReadHeld(room, read, {}), ReadOutcome::Complete);
        EXPECT_FALSE(read.hashed);
        ASSERT_EQ(read.size, c.read);
        EXPECT_TRUE(
            std::equal(bytes.begin(), bytes.begin() + static_cast<long>(c.read), room.begin(),
                       [](char a, unsigned char b) { return static_cast<unsigned char>(a) == b; }));
    }
}

// The kernel's view of this process's memory is a regular file whose first page cannot be read.
TEST_F(FileDigestTest, ReadErrorIsAFailureAndClosesWithTheObject) {
    const std::size_t before = OpenDescriptorCount();
    {
        FileDigest file;
        ASSERT_TRUE(file.Open("/proc/self/mem"));
        static unsigned char buffer[digestcore::BufferSize];
        EXPECT_EQ(file.Read(buffer, {}), ReadOutcome::Failed);
    }
    EXPECT_EQ(OpenDescriptorCount(), before);
}

TEST_F(FileDigestTest, NameIsUsedAsBytes) {
    const std::string bytes = RandomBytes(777, 3);
    const std::string path = Write("caf\xe9-\xff\xfe.bin", bytes);
    EXPECT_EQ(ReadWhole(path).hex, Md5sum(path));
}

TEST_F(FileDigestTest, OnlyRegularFilesAreOpened) {
    for (const RefusedName& r : RefusedNames()) {
        SCOPED_TRACE(r.what);
        const std::string path = r.make(dir);
        const std::size_t before = OpenDescriptorCount();
        FileDigest file;
        {
            const HangGuard guard(std::string("Open on ") + r.what);
            EXPECT_FALSE(file.Open(path.c_str()));
        }
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(OpenDescriptorCount(), before);
    }
}

// Field 7 of /proc/self/stat: the controlling terminal's device number, 0 when there is none.
long TerminalOfThisProcess() {
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    const auto end = text.rfind(')');
    if (end == std::string::npos)
        return -1;
    char state = 0;
    int ppid = 0, pgrp = 0, session = 0;
    long tty = -1;
    return std::sscanf(text.c_str() + end + 1, " %c %d %d %d %ld", &state, &ppid, &pgrp, &session,
                       &tty) == 5
               ? tty
               : -1;
}

// In a child that starts a session of its own, so that it has no controlling terminal (as a
// program started from a desktop launcher): opens a new pseudo-terminal's far end with `open`
// and exits with 0 when the child still has no controlling terminal, 1 when it took one, 2
// when the test could not be set up.
int TerminalTakenInChild(bool (*open)(const char* path)) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setsid() < 0 || TerminalOfThisProcess() != 0)
            ::_exit(2);
        const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
            ::_exit(2);
        const char* name = ::ptsname(master);
        if (name == nullptr)
            ::_exit(2);
        const bool opened = open(name);
        ::_exit(opened ? 3 : TerminalOfThisProcess() == 0 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(FileDigestTest, ATerminalIsNeitherOpenedNorTakenAsTheControllingOne) {
    // A plain open of the same name does take it: the test would see the fault.
    const int plain = TerminalTakenInChild([](const char* path) {
        ::open(path, O_RDONLY | O_NONBLOCK);
        return false;
    });
    if (plain == 2)
        GTEST_SKIP() << "no pseudo-terminal or session of its own here";
    ASSERT_EQ(plain, 1) << "a plain open took no controlling terminal: nothing to show";

    EXPECT_EQ(TerminalTakenInChild([](const char* path) {
                  FileDigest file;
                  return file.Open(path);
              }),
              0);
}

} // namespace
