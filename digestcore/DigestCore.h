// One file digested apart from any window: opened only when it is a regular file, read in
// chunks whose size and percentage follow the file's measured size, the digest as hex text,
// and a digest list line as md5sum writes and reads it. No toolkit, no form: the window wires
// its label, gauge and event dispatch to the callbacks below.
#pragma once

#include "Hasher.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace digestcore {

// Files up to this size are read in small chunks and get the fine percentage.
constexpr long long SmallFileLimit = 524288;
constexpr std::size_t SmallChunk = 4096;
constexpr std::size_t LargeChunk = 32768;
// The buffer a reader needs. A larger file is read this many bytes per call into the kernel,
// and hashed and reported on chunk by chunk: each call costs about as much as copying 16 KiB,
// so four chunks per call save a twentieth of the time of a fast digest.
constexpr std::size_t BufferSize = 4 * LargeChunk;

std::size_t ChunkSize(long long size);
// The share of the file read after `position` bytes, in whole percent: large files divide by a
// hundredth of their size, small ones keep the finer product. A size of 0 or less (not known,
// or measured empty) counts as read through; a file read past its measured size is over 100.
long long Percentage(long long position, long long size);

// Room for the digest text of one read: at most two digests of MaxHexDigits (SHA-512 and
// BLAKE2b computed at once), a blank between them, and a terminating zero.
constexpr std::size_t DigestTextSize = 2 * MaxHexDigits + 2;

// Two lowercase hexadecimal digits per byte, high four bits first, and a terminating zero:
// `output` holds 2 * bytes + 1 characters.
void DigestToHex(const unsigned char* digest, std::size_t bytes, char* output);
// The 16 bytes of an MD5 digest as its 32 digits.
void DigestToHex(const unsigned char digest[16], char output[33]);

// "<digest>  <name>\r\n", the name being what follows the path's last '/'. A name holding a
// line end takes the form `md5sum -c` reads back: a backslash before the digest, and in the
// name a backslash doubled, CR as "\r" and LF as "\n".
std::string ListLine(const std::string& digest, const std::string& path);
// The line for a list saved in the folder `listFolder` (its path without a final '/', "" or "/"
// for the root): a file that lies in a sub-folder of it is named by its path from there
// ("sub/x.txt"), so `md5sum -c` run in that folder finds it; any other file by its name alone,
// as above. The paths are compared as they are written, not resolved.
std::string ListLine(const std::string& digest, const std::string& path,
                     const std::string& listFolder);
// The name the lines above give the file at `path`: its path from `listFolder` when it lies in
// a sub-folder of it, else its name alone; its name alone too without a folder (nullopt).
std::string ListedName(const std::string& path, const std::optional<std::string>& listFolder);
// A line as the coreutils tool of `algorithm` writes it for a file listed as `name`:
// "<digest>  <name>\n", or `tagged` as --tag and cksum write it, "SHA256 (<name>) = <digest>\n"
// ("BLAKE2b", "SHA1", "MD5" ...). A name holding a backslash or a line end takes the tools'
// backslash form: a backslash before the line, and in the name a backslash doubled, CR as "\r"
// and LF as "\n".
std::string ToolListLine(Algorithm algorithm, bool tagged, const std::string& digest,
                         const std::string& name);

// What a reader tells its caller while it reads, once per chunk. Both run after the chunk
// has been hashed, and while nothing is read into the caller's buffer: a nested read may use
// the same one.
struct ReadCallbacks {
    // The whole percentage changed (it starts at 0 for every file).
    std::function<void(long long percentage)> progress;
    // After every chunk; false stops the reading.
    std::function<bool()> proceed;
};

enum class ReadOutcome { Complete, Failed, Stopped };

// What FileDigest::ReadHeld left: the file's bytes in the caller's room, or, for a file that
// outgrew the room while it was read, its digest in the FileDigest.
struct HeldRead {
    std::size_t size = 0; // the bytes in the room
    bool hashed = false;  // the room was too small: Hex gives the digest
};

// An open regular file and its digest so far; closed with the object.
class FileDigest {
public:
    FileDigest() = default;
    ~FileDigest();
    FileDigest(const FileDigest&) = delete;
    FileDigest& operator=(const FileDigest&) = delete;

    // Opens `path` (symbolic links followed) only when it names a regular file, and so that
    // the open itself changes nothing else: no wait on a FIFO, no terminal taken as the
    // controlling one, no device opened; its bytes will be hashed in `algorithms`. False,
    // with nothing open, otherwise (also when an algorithm could not be set up).
    bool Open(const char* path, Algorithms algorithms = Algorithm::Md5);
    bool IsOpen() const { return FFd >= 0; }
    // The open descriptor, -1 when closed; for looking at the file, never for reading it.
    int Descriptor() const { return FFd; }
    // The length and the device of the file as it was opened, or as Measure() last found it;
    // -1 and 0 while none is open.
    long long Size() const { return FSize; }
    // Measures the open file again, for a reading that starts later than the open: the read
    // takes its chunk size and its percentages from the length measured last.
    void Measure();
    std::uint64_t Device() const { return FDevice; }
    // Reads from the start to the end of the file, however far that is from the measured size,
    // into `buffer`, chunk by chunk. Failed on a read error, Stopped when `proceed` said so; in
    // both the digest is not to be used.
    ReadOutcome Read(std::span<unsigned char, BufferSize> buffer, const ReadCallbacks& callbacks);
    // Reads the file whole into `room` (not empty), for its digest to be computed elsewhere,
    // with the callbacks called as Read calls them. A room of at least Size() + 1 bytes holds a
    // file that kept its size; one that grew past the room is hashed here instead, from its first
    // byte, and `held.hashed` says so. Outcomes as Read's. Only for a file on local storage
    // (not a network, FUSE or proc file system): a read that comes back short at or past the
    // measured size is taken for the end of the file.
    ReadOutcome ReadHeld(std::span<unsigned char> room, HeldRead& held,
                         const ReadCallbacks& callbacks);
    // Until the next Open, Read() asks the kernel for one chunk per call, so that at every
    // report the file stands read exactly as far as the report says: for a read whose gauge
    // is shown as it climbs. Otherwise a large file is read several chunks per call.
    void ReadChunkByChunk() { FChunkByChunk = true; }
    // The digest of every byte read, as text: the first algorithm's, then, when two were
    // asked for, a blank and the second's. Only after a Complete read.
    void Hex(std::span<char, DigestTextSize> output);
    Algorithms Kinds() const { return FAlgorithms; }
    void Close();

private:
    void Hash(const unsigned char* data, std::size_t size);

    int FFd = -1;
    long long FSize = -1;
    std::uint64_t FDevice = 0;
    Algorithms FAlgorithms;
    bool FChunkByChunk = false;
    Hasher FFirst;
    Hasher FSecond;
};

} // namespace digestcore
