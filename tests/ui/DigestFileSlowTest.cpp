// DigestFile on files beyond what 32-bit sizes and positions can hold. Slow: each reads gigabytes.
#include "DigestFileSupport.h"

#include <cmath>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr long long GiB = 1LL << 30;

class DigestFileSlow : public DigestFileTest {
protected:
    // Mostly a hole, with data on both sides of the 2 GiB and 4 GiB marks and at the end, so
    // a position or size cut to 32 bits shows in the digest as well as in the gauge.
    std::string WriteSparseFile(const std::string& name, long long size) const {
        const std::string path = PathOf(name);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return "cannot create " + path;
        const std::string block = RandomBytes(4096, static_cast<unsigned>(size));
        bool written = ::ftruncate(fd, size) == 0;
        for (const long long at : {0LL, 2 * GiB - 100, 4 * GiB - 100, size - 4096})
            if (at >= 0 && at + 4096 <= size)
                written = written && ::pwrite(fd, block.data(), block.size(), at) == 4096;
        ::close(fd);
        return written ? path : "cannot write " + path;
    }
};

TEST_F(DigestFileSlow, FilesOfSeveralGiBClimbToTheirEnd) {
    ASSERT_NO_FATAL_FAILURE(ShowSettled());
    for (const long long size : {3 * GiB + 5, 4 * GiB + (1 << 20) + 7}) {
        SCOPED_TRACE(testing::Message() << size << " bytes");
        const std::string path = WriteSparseFile("sparse.bin", size);
        ASSERT_EQ(path, PathOf("sparse.bin"));
        form->stepFg->SetProgress(0);
        GaugeWatcher watcher(form->stepFg, Canonical(path));

        ASSERT_EQ(form->DigestFile(path.c_str()), 0);

        EXPECT_EQ(form->DigestText(), OracleMd5OfFile(path));
        // Every whole percent once, in order, each close to the share actually read.
        EXPECT_EQ(watcher.Values(), Percentages(1, 100));
        for (const GaugeStep& step : watcher.Steps()) {
            const double share =
                100.0 * static_cast<double>(step.position) / static_cast<double>(size);
            EXPECT_TRUE(step.value > share - 1 && step.value < share + 0.01)
                << step.value << " % shown after " << step.position << " bytes";
            EXPECT_TRUE(step.position % 32768 == 0 || step.position == size)
                << "read " << step.position << " bytes";
        }
        ::unlink(path.c_str());
    }
}

} // namespace
