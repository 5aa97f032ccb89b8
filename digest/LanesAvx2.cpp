// The 8-lane kernel: AVX2, built with -mavx2 (CMakeLists.txt). AVX2 has neither a rotate nor a
// three-input logic instruction, so each takes two or three; the round functions are written
// so that the word the previous step produced enters as late as possible.
#include "LaneCompress.h"
#include "LaneKernels.h"

#include <immintrin.h>

namespace lanes {
namespace {

struct Avx2 {
    using Reg = __m256i;
    using Mask = __m256i;
    static constexpr int Width = 8;

    static KORVANE_LANE_INLINE Reg Load(const std::uint32_t* p) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    }
    static KORVANE_LANE_INLINE void Store(std::uint32_t* p, Reg v) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
    }
    static KORVANE_LANE_INLINE Reg Set1(std::uint32_t v) {
        return _mm256_set1_epi32(static_cast<int>(v));
    }
    static KORVANE_LANE_INLINE Reg Add(Reg a, Reg b) { return _mm256_add_epi32(a, b); }

    template <int S> static KORVANE_LANE_INLINE Reg Rotl(Reg v) {
        return _mm256_or_si256(_mm256_slli_epi32(v, S), _mm256_srli_epi32(v, 32 - S));
    }

    // t + F, G, H or I of RFC 1321 for rounds 0 to 3.
    template <int Round> static KORVANE_LANE_INLINE Reg AddFn(Reg t, Reg b, Reg c, Reg d) {
        if constexpr (Round == 0) // (b & c) | (~b & d) = ((c ^ d) & b) ^ d
            return Add(t, _mm256_xor_si256(_mm256_and_si256(_mm256_xor_si256(c, d), b), d));
        else if constexpr (Round == 1) // (b & d) | (c & ~d): no bit in common, so added in turn
            return Add(Add(t, _mm256_andnot_si256(d, c)), _mm256_and_si256(b, d));
        else if constexpr (Round == 2)
            return Add(t, _mm256_xor_si256(b, _mm256_xor_si256(c, d)));
        else // c ^ (b | ~d)
            return Add(t, _mm256_xor_si256(c, _mm256_or_si256(b, _mm256_xor_si256(d, Set1(~0u)))));
    }

    static KORVANE_LANE_INLINE Mask MakeMask(std::uint32_t bits) {
        const Reg bit = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
        return _mm256_cmpeq_epi32(_mm256_and_si256(Set1(bits), bit), bit);
    }
    static KORVANE_LANE_INLINE Reg AddMasked(Reg old, Reg sum, Mask mask) {
        return Add(old, _mm256_and_si256(sum, mask));
    }

    // Eight rows of eight words, one row per lane, turned into eight rows of one word each.
    static KORVANE_LANE_INLINE void Transpose(Reg (&x)[16], int first, const Reg (&row)[8]) {
        Reg t[8], u[8];
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k) {
            t[2 * k] = _mm256_unpacklo_epi32(row[2 * k], row[2 * k + 1]);
            t[2 * k + 1] = _mm256_unpackhi_epi32(row[2 * k], row[2 * k + 1]);
        }
        // u[4m + w]: in each 128-bit half h, lanes 4m .. 4m+3 of word 4h + w.
#pragma GCC unroll 2
        for (int m = 0; m < 2; ++m) {
            u[4 * m + 0] = _mm256_unpacklo_epi64(t[4 * m], t[4 * m + 2]);
            u[4 * m + 1] = _mm256_unpackhi_epi64(t[4 * m], t[4 * m + 2]);
            u[4 * m + 2] = _mm256_unpacklo_epi64(t[4 * m + 1], t[4 * m + 3]);
            u[4 * m + 3] = _mm256_unpackhi_epi64(t[4 * m + 1], t[4 * m + 3]);
        }
#pragma GCC unroll 4
        for (int w = 0; w < 4; ++w) {
            x[first + w] = _mm256_permute2x128_si256(u[w], u[4 + w], 0x20);
            x[first + 4 + w] = _mm256_permute2x128_si256(u[w], u[4 + w], 0x31);
        }
    }

    static KORVANE_LANE_INLINE void LoadWords(Reg (&x)[16], const unsigned char* const* at) {
#pragma GCC unroll 2
        for (int half = 0; half < 2; ++half) {
            Reg row[8];
#pragma GCC unroll 8
            for (int lane = 0; lane < 8; ++lane)
                row[lane] =
                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at[lane] + 32 * half));
            Transpose(x, 8 * half, row);
        }
    }
};

} // namespace

void CompressAvx2(Words words, const unsigned char* const* data, const std::size_t* blocks) {
    LaneCompress<Avx2, 1>::Run(words, data, blocks);
}

} // namespace lanes
