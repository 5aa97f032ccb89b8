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
        {0, Storage::SolidState, 1}, {1, Storage::SolidState, 1},  {2, Storage::SolidState, 2},
        {8, Storage::SolidState, 8}, {9, Storage::SolidState, 8},  {64, Storage::SolidState, 8},
        {2, Storage::Memory, 2},     {16, Storage::Memory, 8},     {4, Storage::Other, 4},
        {4, Storage::LocalPool, 4},  {16, Storage::LocalPool, 8},  {0, Storage::Rotational, 1},
        {2, Storage::Rotational, 1}, {64, Storage::Rotational, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParallelReads(c.cores, c.storage), c.reads)
            << c.cores << " cores, storage " << static_cast<int>(c.storage);
}

// What a file's file system and device say of it. Files of btrfs and ZFS carry the device
// number of no disk, as those of a network or a FUSE file system do, yet their reads wait on
// local disks alone.
TEST(ReadRule, StorageOfWhatTheKernelTells) {
    constexpr long Zfs = 0x2fc12fc1;
    const struct {
        const char* what;
        long fileSystem;
        unsigned deviceMajor;
        int rotational;
        Storage storage;
    } cases[] = {
        {"tmpfs", TMPFS_MAGIC, 0, -1, Storage::Memory},
        {"ramfs", RAMFS_MAGIC, 0, -1, Storage::Memory},
        {"btrfs", BTRFS_SUPER_MAGIC, 0, -1, Storage::LocalPool},
        {"ZFS", Zfs, 0, -1, Storage::LocalPool},
        {"NFS", NFS_SUPER_MAGIC, 0, -1, Storage::Other},
        {"FUSE", FUSE_SUPER_MAGIC, 0, -1, Storage::Other},
        {"overlay", OVERLAYFS_SUPER_MAGIC, 0, -1, Storage::Other},
        {"proc", PROC_SUPER_MAGIC, 0, -1, Storage::Other},
        {"file system not told", 0, 0, -1, Storage::Other},
        {"ext4 on a spinning disk", EXT4_SUPER_MAGIC, 8, 1, Storage::Rotational},
        {"ext4 on a solid-state disk", EXT4_SUPER_MAGIC, 259, 0, Storage::SolidState},
        {"ext4 on a disk the kernel tells nothing of", EXT4_SUPER_MAGIC, 253, -1, Storage::Other},
    };
    for (const auto& c : cases)
        EXPECT_EQ(digestcore::StorageOfFacts(c.fileSystem, c.deviceMajor, c.rotational), c.storage)
            << c.what;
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
