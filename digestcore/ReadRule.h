// How many files are read at once, by the kind of storage they lie on and the machine's cores.
#pragma once

#include <cstddef>

namespace digestcore {

enum class Storage {
    // A spinning disk: a second read in parallel sends the head back and forth between the
    // files, and both get many times slower.
    Rotational,
    SolidState,
    // tmpfs and ramfs: the page cache itself.
    Memory,
    // A local file system that spans disks of its own (btrfs, ZFS): its files carry a device
    // number of no disk, so whether a disk spins is not told, and they are read as Other's are.
    // Unlike Other's, a read there waits on no network or user process.
    LocalPool,
    // Neither a local block device nor memory (network and FUSE file systems, overlays).
    Other,
};

// The cap on readers however many cores there are: beyond it the disk, not the hashing, is
// what a photo folder waits on, and the window's own share of the work stops shrinking.
constexpr unsigned MaxReaders = 8;

// Files of `storage` read at the same time on a machine with `cores` usable cores: one from a
// rotational disk, otherwise one per core up to MaxReaders. A core count of 0 (not known)
// counts as one.
unsigned ParallelReads(unsigned cores, Storage storage);

// The storage the open file `fd` lies on; Other when it cannot be told.
Storage StorageOf(int fd);

// The rule StorageOf applies to what it learns of a file: the magic number of its file system
// (statfs's f_type), the major number of its device, and that device's rotational flag from
// the kernel (1, 0, or -1 when there is none).
Storage StorageOfFacts(long fileSystem, unsigned deviceMajor, int rotational);

// The cores this process may run on.
unsigned UsableCores();

} // namespace digestcore
