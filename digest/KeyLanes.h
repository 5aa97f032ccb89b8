// Multi-buffer MD5: many independent messages digested side by side, one in each lane of the
// SIMD registers. A message is a serial chain of blocks, but the messages of a batch share
// nothing, so one core keeps 8, 16 or 32 chains going at once.
//
// The lanes take whole 64-byte blocks only; the bytes after a message's last whole block either
// go through Pad and one more Update, or the lane is handed to the scalar engine (Store, then
// MD5Update and MD5Final) with its running state, so nothing is hashed twice.
//
// One KeyLanes belongs to one thread at a time; it holds no pointer to the callers' data.
#ifndef KORVANE_DIGEST_KEYLANES_H
#define KORVANE_DIGEST_KEYLANES_H

#include "Key.h"

#include <cstddef>
#include <cstdint>

enum class LaneKernel : unsigned char {
    Scalar,   // the scalar engine, one lane after another
    Avx2,     // 8 lanes in 256-bit registers
    Avx512,   // 16 lanes in 512-bit registers
    Avx512x2, // 32 lanes: two sets of 512-bit registers whose steps interleave
};

// Whether this build carries the kernel and this CPU (and its operating system) runs it.
// Scalar always runs.
bool LaneKernelRuns(LaneKernel kernel);
// The widest kernel that runs here. The environment variable KORVANE_MD5 narrows the choice:
// "scalar" forces the scalar engine, "avx2" stops at 8 lanes, "avx512" at 16 lanes. It is read
// once, at the first call.
LaneKernel BestLaneKernel();
const char* LaneKernelName(LaneKernel kernel);

class KeyLanes {
public:
    static constexpr unsigned MaxLanes = 32;
    static constexpr std::size_t BlockSize = 64;

    // A kernel that does not run here (LaneKernelRuns) is replaced by Scalar. Every lane starts
    // a new message.
    explicit KeyLanes(LaneKernel kernel = BestLaneKernel());

    LaneKernel Kernel() const { return kernel_; }
    // How many lanes Update drives: 8 for the scalar engine too, so that whoever fills the lanes
    // works the same way on every kernel.
    unsigned Lanes() const { return lanes_; }

    // Starts a new message in `lane`.
    void Init(unsigned lane);
    // Goes on with a message the scalar engine began. Returns false, and leaves the lane as it
    // was, when the record holds bytes of an unfinished block: a lane takes whole blocks only.
    bool Load(unsigned lane, const MD5_CTX& context);
    // The lane's message so far as a scalar record, ready for MD5Update and MD5Final. Not
    // meaningful after Pad.
    void Store(unsigned lane, MD5_CTX* context) const;

    // Compresses, for every lane below Lanes(), `blocks[lane]` whole blocks starting at
    // `data[lane]` (which may be null when the count is 0). A lane with fewer blocks idles while
    // the others go on, so a call costs the largest count; keep the counts close.
    void Update(const unsigned char* const data[], const std::size_t blocks[]);

    // Ends the lane's message with its last `tailLen` bytes (fewer than 64): writes the final
    // one or two blocks, padding and length included, into `out` and returns how many (0, with
    // nothing written, for a tail of 64 bytes or more). Once
    // they have gone through Update, Digest gives the message's digest.
    unsigned Pad(unsigned lane, const unsigned char* tail, std::size_t tailLen,
                 unsigned char out[2 * BlockSize]) const;
    // The digest as the lane's words stand; the message must have been padded.
    void Digest(unsigned lane, unsigned char digest[16]) const;

    // Ends the lane's message on the scalar engine with any number of further bytes.
    void Final(unsigned lane, const unsigned char* tail, std::size_t tailLen,
               unsigned char digest[16]) const;

private:
    // Chaining words A, B, C and D, one row each, a column per lane, as the kernels load them.
    alignas(64) std::uint32_t words_[4][MaxLanes];
    // Message bits absorbed per lane, modulo 2^64, as MD5_CTX counts them.
    std::uint64_t bits_[MaxLanes];
    LaneKernel kernel_;
    unsigned lanes_;
};

#endif
