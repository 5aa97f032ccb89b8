/*
 * Decides how many files to read at once. StorageOf asks the kernel about an open file and hands
 * the answers to StorageOfFacts, which makes no system call and picks the kind; ParallelReads
 * turns that kind and a core count, such as UsableCores gives, into a number of readers.
 */
#include "ReadRule.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <linux/magic.h>
#include <sched.h>
#include <string>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

namespace digestcore {

namespace {

// The kernel's word on a block device: /sys/dev/block/MAJ:MIN/queue/rotational, found on the
// partition's parent disk when the device is a partition.
int RotationalFlag(dev_t device) {
    const std::string base =
        "/sys/dev/block/" + std::to_string(major(device)) + ":" + std::to_string(minor(device));
    // A partition has no queue folder of its own, so the first open fails; its entry under
    // /sys/dev/block is a link, and ".." leads from the link's target to the disk's folder.
    for (const char* queue : {"/queue/rotational", "/../queue/rotational"}) {
        const int fd = ::open((base + queue).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        char flag = 0;
        const ssize_t got = ::read(fd, &flag, 1);
        ::close(fd);
        if (got == 1 && (flag == '0' || flag == '1'))
            return flag - '0';
    }
    return -1;
}

} // namespace

unsigned ParallelReads(unsigned cores, Storage storage) {
    if (storage == Storage::Rotational)
        return 1;
    // 0 cores give 1 reader, 16 give 8.
    return std::clamp(cores, 1u, MaxReaders);
}

Storage StorageOfFacts(long fileSystem, unsigned deviceMajor, int rotational) {
    // ZFS's magic number is not among the kernel's own, the module being built apart.
    constexpr long ZfsMagic = 0x2fc12fc1;
    // Tested before the major number, since these file systems also have major 0 and would end as
    // Other below.
    if (fileSystem == TMPFS_MAGIC || fileSystem == RAMFS_MAGIC)
        return Storage::Memory;
    if (deviceMajor == 0)
        return fileSystem == BTRFS_SUPER_MAGIC || fileSystem == ZfsMagic ? Storage::LocalPool
                                                                         : Storage::Other;
    switch (rotational) {
    case 1:
        return Storage::Rotational;
    case 0:
        return Storage::SolidState;
    default:
        return Storage::Other;
    }
}

Storage StorageOf(int fd) {
    struct statfs fs {};
    struct stat st {};
    // The 0 of a failed fstatfs matches none of the magic numbers, so the device alone decides.
    const long fileSystem = ::fstatfs(fd, &fs) == 0 ? static_cast<long>(fs.f_type) : 0;
    const unsigned deviceMajor = ::fstat(fd, &st) == 0 ? major(st.st_dev) : 0;
    return StorageOfFacts(fileSystem, deviceMajor,
                          deviceMajor == 0 ? -1 : RotationalFlag(st.st_dev));
}

unsigned UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
    // May give 0, which ParallelReads raises to 1.
    return std::thread::hardware_concurrency();
}

} // namespace digestcore
