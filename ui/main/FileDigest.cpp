// The file digest routine: one file through the MD5 engine while the gauge follows the share read.
#include "FrmMain_Unit1.h"
#include "Key.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

static_assert(sizeof(off_t) >= 8, "files of 2 GiB and more need 64-bit file offsets");

namespace {

// Files up to this size are read in small chunks and get the fine percentage.
constexpr long long SmallFileLimit = 524288;
constexpr std::size_t SmallChunk = 4096;
constexpr std::size_t LargeChunk = 32768;
constexpr char HexDigits[] = "0123456789abcdef";

bool IsLarge(long long size) {
    return size > SmallFileLimit;
}

// Only regular files are digested, after following symbolic links: a FIFO or a device could keep
// the window waiting for ever. The open itself must not wait either (a FIFO with no writer would),
// hence O_NONBLOCK; the flag changes nothing for reads of a regular file, so it can stay set.
int OpenRegularFile(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Fills the chunk as a buffered stream read would: short only at the end of the file. Returns the
// bytes read, 0 at the end, or -1 on a read error.
long long ReadChunk(int fd, unsigned char* buffer, std::size_t chunk) {
    std::size_t filled = 0;
    while (filled < chunk) {
        const ssize_t got = ::read(fd, buffer + filled, chunk - filled);
        if (got > 0)
            filled += static_cast<std::size_t>(got);
        else if (got == 0)
            break;
        else if (errno != EINTR)
            return -1;
    }
    return static_cast<long long>(filled);
}

// The share of the file read so far, in whole percent: large files divide by a hundredth of their
// size, small ones keep the finer product. A file read past its measured size (it grew, or was
// measured empty) is over 100 %, which the gauge shows as 100.
long long Percentage(long long position, long long size) {
    if (size <= 0)
        return 100;
    if (IsLarge(size))
        return position / (size / 100);
    return position * 100 / size;
}

// Reads the file to its end into `buffer`, feeding the engine and moving the gauge whenever the
// percentage changes. False on a read error.
bool DigestChunks(int fd, long long size, unsigned char* buffer, TFlatGauge* gauge,
                  MD5_CTX* context) {
    const std::size_t chunk = IsLarge(size) ? LargeChunk : SmallChunk;
    long long position = 0;
    long long lastPercentage = 0;
    for (;;) {
        const long long got = ReadChunk(fd, buffer, chunk);
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        MD5Update(context, buffer, static_cast<unsigned int>(got));
        position += got;
        const long long percentage = Percentage(position, size);
        if (percentage != lastPercentage) {
            lastPercentage = percentage;
            // The gauge clamps on its own; capping first only keeps the narrowing to int exact.
            gauge->SetProgress(static_cast<int>(std::min(percentage, 100LL)));
        }
    }
}

} // namespace

int TMainForm::DigestFile(const char* path) {
    const int fd = OpenRegularFile(path);
    if (fd < 0)
        return -1;
    Label3->SetCaption("Calculating...");
    // Any handler may run here, even one that removes the row whose caption `path` points into:
    // nothing taken before this line is used after it, except the descriptor.
    Application->ProcessMessages();
    // The program was told to end meanwhile: a large file is not read to its end first.
    if (Application->Terminated()) {
        ::close(fd);
        return -1;
    }

    const long long size = FileSizeOf(fd);
    MD5_CTX context;
    MD5Init(&context);
    const bool complete = DigestChunks(fd, size, FReadBuffer, stepFg, &context);
    unsigned char digest[16];
    MD5Final(digest, &context); // also wipes the context, on both ways out
    ::close(fd);
    if (!complete)
        return -1;
    DigestToHex(digest, FDigestText);
    return 0;
}

// The file's length as the file system reports it now; the read position stays at the start.
// -1 when it cannot be told, which the percentage treats like an empty file.
long long TMainForm::FileSizeOf(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return -1;
    return st.st_size;
}

void TMainForm::DigestToHex(const unsigned char digest[16], char output[33]) {
    for (int i = 0; i < 16; ++i) {
        output[2 * i] = HexDigits[digest[i] >> 4];
        output[2 * i + 1] = HexDigits[digest[i] & 0x0f];
    }
    output[32] = '\0';
}
