// The lanes' bookkeeping and the choice of kernel. The kernels themselves are in LanesAvx2.cpp
// and LanesAvx512.cpp; the scalar engine of Key.cpp stands in where neither runs.
#include "KeyLanes.h"

#include "LaneKernels.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

// The same four words that MD5Init sets, so a lane begun here can pass through Store to the scalar
// engine and end in the same digest.
constexpr std::uint32_t InitialWords[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};

// One lane after another through MD5Update, in pieces that its unsigned length can hold.
void CompressScalar(lanes::Words words, const unsigned char* const* data, const std::size_t* blocks,
                    unsigned laneCount) {
    // Rounding down to whole blocks keeps each piece a multiple of 64: with a 32-bit unsigned this
    // is 67108863 blocks, or 4294967232 bytes.
    constexpr std::size_t MostBlocksAtOnce = UINT_MAX / KeyLanes::BlockSize;
    for (unsigned lane = 0; lane < laneCount; ++lane) {
        // The zero count makes MD5Update see an empty buffer, so whole blocks are compressed at
        // once and none are left waiting. The count it builds up is dropped, because
        // KeyLanes::Update keeps its own in bits_.
        MD5_CTX context{};
        for (int r = 0; r < 4; ++r)
            context.state[r] = words[r][lane];
        const unsigned char* at = data[lane];
        // A lane with no blocks skips this loop, so its data pointer is not read and its words go
        // back unchanged.
        for (std::size_t left = blocks[lane]; left > 0;) {
            const std::size_t now = left < MostBlocksAtOnce ? left : MostBlocksAtOnce;
            MD5Update(&context, at, static_cast<unsigned int>(now * KeyLanes::BlockSize));
            at += now * KeyLanes::BlockSize;
            left -= now;
        }
        for (int r = 0; r < 4; ++r)
            words[r][lane] = context.state[r];
    }
}

bool CpuRuns(LaneKernel kernel) {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    // These report a set only when the operating system also saves its registers.
    switch (kernel) {
    case LaneKernel::Avx2:
        return __builtin_cpu_supports("avx2");
    case LaneKernel::Avx512:
    case LaneKernel::Avx512x2:
        return __builtin_cpu_supports("avx512f");
    case LaneKernel::Scalar:
        return true;
    }
    return false;
#else
    return kernel == LaneKernel::Scalar;
#endif
}

lanes::Kernel KernelOf(LaneKernel kernel) {
    switch (kernel) {
#if defined(KORVANE_LANES_AVX2)
    case LaneKernel::Avx2:
        return lanes::CompressAvx2;
#endif
#if defined(KORVANE_LANES_AVX512)
    case LaneKernel::Avx512:
        return lanes::CompressAvx512;
    case LaneKernel::Avx512x2:
        return lanes::CompressAvx512x2;
#endif
    // Null stands for Scalar and for a kernel not built in; Update takes it as the sign to run
    // CompressScalar.
    default:
        return nullptr;
    }
}

unsigned LanesOf(LaneKernel kernel) {
    switch (kernel) {
    case LaneKernel::Avx512x2:
        return 32;
    case LaneKernel::Avx512:
        return 16;
    default:
        return 8;
    }
}

// The widest kernel that KORVANE_MD5 allows, before asking the CPU.
LaneKernel WidestAllowed() {
    const char* wanted = std::getenv("KORVANE_MD5");
    if (wanted == nullptr)
        return LaneKernel::Avx512x2;
    if (std::strcmp(wanted, "scalar") == 0)
        return LaneKernel::Scalar;
    if (std::strcmp(wanted, "avx2") == 0)
        return LaneKernel::Avx2;
    if (std::strcmp(wanted, "avx512") == 0)
        return LaneKernel::Avx512;
    // Any other value, a different letter case included, sets no limit.
    return LaneKernel::Avx512x2;
}

LaneKernel FindBest() {
    const LaneKernel widest = WidestAllowed();
    // Tried from the widest down, and the comparison relies on the enumerators being declared in
    // order of width. With "avx2" the two wider kernels fail it and only Avx2 is put to
    // LaneKernelRuns; with "scalar" all three fail.
    for (const LaneKernel kernel : {LaneKernel::Avx512x2, LaneKernel::Avx512, LaneKernel::Avx2})
        if (kernel <= widest && LaneKernelRuns(kernel))
            return kernel;
    return LaneKernel::Scalar;
}

void EncodeLE(unsigned char* out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out[i] = static_cast<unsigned char>(value >> (8 * i));
}

} // namespace

bool LaneKernelRuns(LaneKernel kernel) {
    // KernelOf gives null for Scalar as well, hence the separate test for it.
    return (kernel == LaneKernel::Scalar || KernelOf(kernel) != nullptr) && CpuRuns(kernel);
}

LaneKernel BestLaneKernel() {
    static const LaneKernel best = FindBest();
    return best;
}

const char* LaneKernelName(LaneKernel kernel) {
    switch (kernel) {
    case LaneKernel::Avx2:
        return "avx2";
    case LaneKernel::Avx512:
        return "avx512";
    case LaneKernel::Avx512x2:
        return "avx512x2";
    case LaneKernel::Scalar:
        break;
    }
    return "scalar";
}

// lanes_ is computed from kernel_ after any fallback, which works because kernel_ is declared
// before lanes_.
KeyLanes::KeyLanes(LaneKernel kernel)
    : kernel_(LaneKernelRuns(kernel) ? kernel : LaneKernel::Scalar), lanes_(LanesOf(kernel_)) {
    for (unsigned lane = 0; lane < MaxLanes; ++lane)
        Init(lane);
}

void KeyLanes::Init(unsigned lane) {
    for (int r = 0; r < 4; ++r)
        words_[r][lane] = InitialWords[r];
    bits_[lane] = 0;
}

bool KeyLanes::Load(unsigned lane, const MD5_CTX& context) {
    // The count is in bits and a block is 512 of them: 128 bytes give 1024, which passes, while
    // 100 bytes give 800, leaving 288, and are refused.
    if ((context.count[0] & 511u) != 0)
        return false;
    for (int r = 0; r < 4; ++r)
        words_[r][lane] = context.state[r];
    bits_[lane] = std::uint64_t{context.count[1]} << 32 | context.count[0];
    return true;
}

void KeyLanes::Store(unsigned lane, MD5_CTX* context) const {
    std::memset(context, 0, sizeof(*context));
    for (int r = 0; r < 4; ++r)
        context->state[r] = words_[r][lane];
    context->count[0] = static_cast<std::uint32_t>(bits_[lane]);
    context->count[1] = static_cast<std::uint32_t>(bits_[lane] >> 32);
}

void KeyLanes::Update(const unsigned char* const data[], const std::size_t blocks[]) {
    if (const lanes::Kernel kernel = KernelOf(kernel_))
        kernel(words_, data, blocks);
    else
        CompressScalar(words_, data, blocks, lanes_);
    // The kernels change only the words, so the length is added here; three blocks add 1536 bits.
    // Blocks made by Pad are counted too, which Digest does not notice as it reads only the words.
    for (unsigned lane = 0; lane < lanes_; ++lane)
        bits_[lane] += std::uint64_t{blocks[lane]} * BlockSize * 8;
}

unsigned KeyLanes::Pad(unsigned lane, const unsigned char* tail, std::size_t tailLen,
                       unsigned char out[2 * BlockSize]) const {
    // 0x80, zeros up to 56 mod 64, then the length in bits: one block, or two when the tail
    // leaves no room for the length behind its 0x80.
    if (tailLen >= BlockSize)
        return 0;
    // The 0x80 and the length take 9 bytes: a tail of 55 just fills one block, a tail of 56 needs
    // two.
    const unsigned blocks = tailLen < BlockSize - 8 ? 1 : 2;
    const std::size_t end = blocks * BlockSize;
    // With an empty tail the pointer may be null, which memcpy must not be given even for zero
    // bytes.
    if (tailLen > 0)
        std::memcpy(out, tail, tailLen);
    out[tailLen] = 0x80;
    std::memset(out + tailLen + 1, 0, end - 8 - tailLen - 1);
    // The length covers only blocks already counted in bits_, so the message's whole blocks must
    // go through Update before Pad.
    EncodeLE(out + end - 8, bits_[lane] + std::uint64_t{tailLen} * 8, 8);
    return blocks;
}

void KeyLanes::Digest(unsigned lane, unsigned char digest[16]) const {
    for (int r = 0; r < 4; ++r)
        EncodeLE(digest + 4 * r, words_[r][lane], 4);
}

void KeyLanes::Final(unsigned lane, const unsigned char* tail, std::size_t tailLen,
                     unsigned char digest[16]) const {
    MD5_CTX context;
    // The work is done on a copy, so the lane keeps its state, and MD5Final wipes only that copy.
    Store(lane, &context);
    constexpr std::size_t MostAtOnce = UINT_MAX;
    // Pieces need not be whole blocks here, since MD5Update buffers what is left over between
    // calls.
    while (tailLen > 0) {
        const std::size_t now = tailLen < MostAtOnce ? tailLen : MostAtOnce;
        MD5Update(&context, tail, static_cast<unsigned int>(now));
        tail += now;
        tailLen -= now;
    }
    MD5Final(digest, &context);
}
