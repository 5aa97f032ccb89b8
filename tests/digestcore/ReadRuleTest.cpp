// How many files are read at once: the rule as a table, and the kinds of storage this machine
// can show for certain.
#include "ReadRule.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <linux/magic.h>
#include <string>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

using digestcore::ParallelReads;
using digestcore::Storage;

TEST(ReadRule, ParallelReadsByStorageAndCores) {
    const struct {
        unsigned cores;
        Storage storage;
        unsigned reads;
    } cases[] = {
        {0, Storage::SolidState, 1}, {1, Storage::SolidState, 1}, {2, Storage::SolidState, 2},
        {8, Storage::SolidState, 8}, {9, Storage::SolidState, 8}, {64, Storage::SolidState, 8},
        {2, Storage::Memory, 2},     {16, Storage::Memory, 8},    {4, Storage::Other, 4},
        {0, Storage::Rotational, 1}, {2, Storage::Rotational, 1}, {64, Storage::Rotational, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParallelReads(c.cores, c.storage), c.reads)
            << c.cores << " cores, storage " << static_cast<int>(c.storage);
}

TEST(ReadRule, StorageOfMemoryAndKernelFiles) {
    struct statfs fs {};
    if (::statfs("/dev/shm", &fs) != 0 || fs.f_type != TMPFS_MAGIC)
        GTEST_SKIP() << "/dev/shm is not tmpfs here";
    char name[] = "/dev/shm/korvane-rule.XXXXXX";
    const int shm = ::mkstemp(name);
    ASSERT_GE(shm, 0);
    ::unlink(name);
    EXPECT_EQ(digestcore::StorageOf(shm), Storage::Memory);
    ::close(shm);

    // A kernel file lies on no block device.
    const int proc = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(proc, 0);
    EXPECT_EQ(digestcore::StorageOf(proc), Storage::Other);
    ::close(proc);
}

} // namespace
