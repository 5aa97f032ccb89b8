#include "DigestCore.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

static_assert(sizeof(off_t) >= 8, "files of 2 GiB and more need 64-bit file offsets");

namespace digestcore {

namespace {

// One read, repeated only when a signal interrupted it before anything was read. Returns the
// bytes read, 0 at the end, or -1 on a read error.
long long ReadOnce(int fd, unsigned char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t got = ::read(fd, buffer, size);
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

// Fills the chunk as a buffered stream read would: short only at the end of the file. Returns
// the bytes read, 0 at the end, or -1 on a read error.
long long ReadChunk(int fd, unsigned char* buffer, std::size_t chunk) {
    std::size_t filled = 0;
    while (filled < chunk) {
        const long long got = ReadOnce(fd, buffer + filled, chunk - filled);
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        filled += static_cast<std::size_t>(got);
    }
    return static_cast<long long>(filled);
}

// The percentages and the question whether to go on, after each chunk of a block just hashed:
// as often, and at the same positions, as if the file were read one chunk at a time.
class ChunkReports {
public:
    explicit ChunkReports(long long size) : FSize(size), FChunk(ChunkSize(size)) {}

    // False when `proceed` said stop.
    bool After(std::size_t got, const ReadCallbacks& callbacks) {
        for (std::size_t done = 0; done < got; done += FChunk) {
            FPosition += static_cast<long long>(std::min(FChunk, got - done));
            const long long percentage = Percentage(FPosition, FSize);
            if (percentage != FLast) {
                FLast = percentage;
                if (callbacks.progress)
                    callbacks.progress(percentage);
            }
            if (callbacks.proceed && !callbacks.proceed())
                return false;
        }
        return true;
    }

private:
    const long long FSize;
    const std::size_t FChunk;
    long long FPosition = 0;
    long long FLast = 0;
};

// Reads on to the end of the file, `block` bytes per call into `buffer`, each piece hashed by
// `hash` and then reported.
template <typename HashPiece>
ReadOutcome HashToEnd(int fd, unsigned char* buffer, std::size_t block, ChunkReports& reports,
                      const ReadCallbacks& callbacks, HashPiece hash) {
    for (;;) {
        const long long got = ReadChunk(fd, buffer, block);
        if (got < 0)
            return ReadOutcome::Failed;
        if (got == 0)
            return ReadOutcome::Complete;
        hash(buffer, static_cast<std::size_t>(got));
        if (!reports.After(static_cast<std::size_t>(got), callbacks))
            return ReadOutcome::Stopped;
    }
}

} // namespace

FileDigest::~FileDigest() {
    Close();
}

// Opening a device or a terminal can act on it (a tape rewinds, a terminal becomes the
// controlling one of a process that has none), and a FIFO with no writer would keep the window
// waiting: so the type is looked at before anything is opened. The name may change between that
// look and the open, so the open itself is harmless too (O_NONBLOCK, O_NOCTTY) and the type is
// checked again on what was opened. O_NONBLOCK changes nothing for reads of a regular file.
// That second look also measures the file, as the read needs it, so a small file costs no
// more calls into the kernel than it must: each is a good part of reading 4 KiB.
bool FileDigest::Open(const char* path, Algorithms algorithms) {
    Close();
    FAlgorithms = algorithms;
    FChunkByChunk = false;
    if (!FFirst.Start(algorithms.First) ||
        (algorithms.Second && !FSecond.Start(*algorithms.Second)))
        return false;
    struct stat st {};
    if (::stat(path, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    FSize = st.st_size;
    FDevice = st.st_dev;
    // Read as md5sum reads: front to back, so the kernel reads ahead further and drops the
    // pages behind sooner. A file of one small chunk is read in one call whatever the kernel
    // reads ahead: for it the advice would be a call into the kernel, a sixth of its reading,
    // for nothing.
    if (FSize > static_cast<long long>(SmallChunk))
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    FFd = fd;
    return true;
}

void FileDigest::Measure() {
    struct stat st {};
    FSize = FFd >= 0 && ::fstat(FFd, &st) == 0 ? st.st_size : -1;
}

ReadOutcome FileDigest::Read(std::span<unsigned char, BufferSize> buffer,
                             const ReadCallbacks& callbacks) {
    ChunkReports reports(FSize);
    const std::size_t block =
        FSize > SmallFileLimit && !FChunkByChunk ? buffer.size() : ChunkSize(FSize);
    return HashToEnd(FFd, buffer.data(), block, reports, callbacks,
                     [this](const unsigned char* data, std::size_t size) { Hash(data, size); });
}

// A held file goes to memory, not to a hash, so it is read in larger calls than Read makes:
// each call into the kernel costs about as much as copying 16 KiB. The chunks are still reported
// one by one at the same positions.
constexpr std::size_t HeldCall = 4 * BufferSize;

// Only files on local storage are held (the pool reads the others with Read), and there a read
// of a regular file comes back short only at the end of the file. So a short read at or past
// the measured size ends the file without the call that would find nothing more: for a small
// file that call is a sixth of what it costs in the kernel. A short read before the measured
// size (the file was cut meanwhile) reads on to the end as Read does.
ReadOutcome FileDigest::ReadHeld(std::span<unsigned char> room, HeldRead& held,
                                 const ReadCallbacks& callbacks) {
    ChunkReports reports(FSize);
    held = HeldRead{};
    if (room.empty())
        return ReadOutcome::Failed;
    const std::size_t expected = FSize > 0 ? static_cast<std::size_t>(FSize) : 0;
    for (;;) {
        const std::size_t asked = std::min(room.size() - held.size, HeldCall);
        if (asked == 0)
            break;
        const long long got = ReadOnce(FFd, room.data() + held.size, asked);
        if (got < 0)
            return ReadOutcome::Failed;
        if (got == 0)
            return ReadOutcome::Complete;
        held.size += static_cast<std::size_t>(got);
        if (!reports.After(static_cast<std::size_t>(got), callbacks))
            return ReadOutcome::Stopped;
        if (static_cast<std::size_t>(got) < asked && held.size >= expected)
            return ReadOutcome::Complete;
    }
    // The file outgrew the room: what is held is hashed, and the rest goes through the room.
    held.hashed = true;
    Hash(room.data(), held.size);
    return HashToEnd(FFd, room.data(), std::min(room.size(), HeldCall), reports, callbacks,
                     [this](const unsigned char* data, std::size_t size) { Hash(data, size); });
}

void FileDigest::Hash(const unsigned char* data, std::size_t size) {
    FFirst.Update(data, size);
    if (FAlgorithms.Second)
        FSecond.Update(data, size);
}

void FileDigest::Hex(std::span<char, DigestTextSize> output) {
    unsigned char digest[MaxDigestBytes];
    FFirst.Finish(digest);
    DigestToHex(digest, DigestBytes(FAlgorithms.First), output.data());
    if (!FAlgorithms.Second)
        return;
    char* second = output.data() + 2 * DigestBytes(FAlgorithms.First);
    *second++ = ' ';
    FSecond.Finish(digest);
    DigestToHex(digest, DigestBytes(*FAlgorithms.Second), second);
}

void FileDigest::Close() {
    if (FFd < 0)
        return;
    ::close(FFd);
    FFd = -1;
    FSize = -1;
    FDevice = 0;
    // A digest left unfinished is wiped all the same.
    FFirst.Wipe();
    FSecond.Wipe();
}

std::size_t ChunkSize(long long size) {
    return size > SmallFileLimit ? LargeChunk : SmallChunk;
}

long long Percentage(long long position, long long size) {
    if (size <= 0)
        return 100;
    if (size > SmallFileLimit)
        return position / (size / 100);
    return position * 100 / size;
}

void DigestToHex(const unsigned char* digest, std::size_t bytes, char* output) {
    static constexpr char HexDigits[] = "0123456789abcdef";
    for (std::size_t i = 0; i < bytes; ++i) {
        output[2 * i] = HexDigits[digest[i] >> 4];
        output[2 * i + 1] = HexDigits[digest[i] & 0x0f];
    }
    output[2 * bytes] = '\0';
}

void DigestToHex(const unsigned char digest[16], char output[33]) {
    DigestToHex(digest, 16, output);
}

} // namespace digestcore
