// MD5's compression function (RFC 1321 section 3.4) over many lanes at once, written once for
// every instruction set. A kernel file defines a vector type V and instantiates LaneCompress with
// it; nothing else includes this header. Everything here has internal linkage, so each kernel
// file keeps its own copy, compiled for its own instruction set (LaneKernels.h).
//
// V provides: Reg, Width (32-bit lanes per register), Load and Store of a row of words, Set1,
// Add, Rotl<s>, AddFn<round>(t, b, c, d) = t + the round's function of b, c and d, Mask and
// MakeMask(bits), AddMasked(old, sum, mask) = old + sum where the mask is set and old elsewhere,
// and LoadWords(x, at): the sixteen message words of the blocks at at[0 .. Width-1], word j of
// every block in x[j].
#ifndef KORVANE_DIGEST_LANECOMPRESS_H
#define KORVANE_DIGEST_LANECOMPRESS_H

#include "LaneKernels.h"

#include <cstddef>
#include <cstdint>
#include <utility>

#define KORVANE_LANE_INLINE inline __attribute__((always_inline))

namespace lanes {
namespace {

// Per step: which message word it adds, by how much it rotates, and its sine constant.
constexpr unsigned char WordOfStep[64] = {
    0, 1, 2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, // round 1
    1, 6, 11, 0,  5,  10, 15, 4,  9,  14, 3,  8,  13, 2,  7,  12, // round 2
    5, 8, 11, 14, 1,  4,  7,  10, 13, 0,  3,  6,  9,  12, 15, 2,  // round 3
    0, 7, 14, 5,  12, 3,  10, 1,  8,  15, 6,  13, 4,  11, 2,  9,  // round 4
};
constexpr unsigned char ShiftOfStep[64] = {
    7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, //
    5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, //
    4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, //
    6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, //
};
constexpr std::uint32_t SineOfStep[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// Sets register sets of V::Width lanes each; their steps are independent chains, which the CPU
// overlaps to hide the latency of one chain.
template <class V, int Sets> struct LaneCompress {
    using Reg = typename V::Reg;
    static constexpr int Lanes = V::Width * Sets;
    static_assert(Lanes <= 32, "the lanes' words hold 32 columns");

    // Step I of the 64: the word it writes rotates through A, D, C, B. Whatever does not wait
    // for `b`, the word the step before has only just produced, is added first.
    template <int I>
    static KORVANE_LANE_INLINE void Step(Reg (&s)[4][Sets], const Reg (&x)[Sets][16]) {
        constexpr int a = (0 - I) & 3, b = (1 - I) & 3, c = (2 - I) & 3, d = (3 - I) & 3;
        const Reg sine = V::Set1(SineOfStep[I]);
#pragma GCC unroll 2
        for (int j = 0; j < Sets; ++j) {
            Reg t = V::Add(s[a][j], V::Add(x[j][WordOfStep[I]], sine));
            t = V::template AddFn<I / 16>(t, s[b][j], s[c][j], s[d][j]);
            s[a][j] = V::Add(V::template Rotl<ShiftOfStep[I]>(t), s[b][j]);
        }
    }

    template <int... I>
    static KORVANE_LANE_INLINE void Steps(Reg (&s)[4][Sets], const Reg (&x)[Sets][16],
                                          std::integer_sequence<int, I...>) {
        (Step<I>(s, x), ...);
    }

    static void Run(Words words, const unsigned char* const* data, const std::size_t* blocks) {
        // What an idle lane reads instead of a block of its own; its result is dropped.
        alignas(64) static const unsigned char idle[64] = {};

        Reg s[4][Sets];
#pragma GCC unroll 4
        for (int r = 0; r < 4; ++r)
#pragma GCC unroll 2
            for (int j = 0; j < Sets; ++j)
                s[r][j] = V::Load(&words[r][j * V::Width]);

        std::size_t most = 0;
        for (int lane = 0; lane < Lanes; ++lane)
            most = blocks[lane] > most ? blocks[lane] : most;

        for (std::size_t n = 0; n < most; ++n) {
            const unsigned char* at[Lanes];
            std::uint32_t active = 0;
            for (int lane = 0; lane < Lanes; ++lane) {
                const bool busy = n < blocks[lane];
                at[lane] = busy ? data[lane] + n * 64 : idle;
                active |= std::uint32_t{busy} << lane;
            }

            Reg x[Sets][16];
            Reg start[4][Sets];
#pragma GCC unroll 2
            for (int j = 0; j < Sets; ++j)
                V::LoadWords(x[j], at + j * V::Width);
#pragma GCC unroll 4
            for (int r = 0; r < 4; ++r)
#pragma GCC unroll 2
                for (int j = 0; j < Sets; ++j)
                    start[r][j] = s[r][j];

            Steps(s, x, std::make_integer_sequence<int, 64>{});

#pragma GCC unroll 2
            for (int j = 0; j < Sets; ++j) {
                const auto mask = V::MakeMask(active >> (j * V::Width));
#pragma GCC unroll 4
                for (int r = 0; r < 4; ++r)
                    s[r][j] = V::AddMasked(start[r][j], s[r][j], mask);
            }
        }

#pragma GCC unroll 4
        for (int r = 0; r < 4; ++r)
#pragma GCC unroll 2
            for (int j = 0; j < Sets; ++j)
                V::Store(&words[r][j * V::Width], s[r][j]);
    }
};

} // namespace
} // namespace lanes

#endif
