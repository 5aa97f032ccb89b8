// The 16- and 32-lane kernels: AVX-512 Foundation, built with -mavx512f (CMakeLists.txt). A
// rotate is one instruction (vprold) and each round function one three-input logic instruction
// (vpternlogd), so a step's chain after the previous step is four instructions long; 32 lanes
// run two such chains side by side.
// GCC 12 takes the self-initialised "undefined" vector of its AVX-512 header for a read of an
// uninitialised value (GCC bug 105593) wherever one of its intrinsics is inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "LaneCompress.h"
#include "LaneKernels.h"

#include <immintrin.h>

namespace lanes {
namespace {

// The truth table vpternlogd takes for f(b, c, d): f applied to the columns of the three
// inputs' bits, which are 0xf0, 0xcc and 0xaa.
template <class F> constexpr int TruthTable(F f) {
    return static_cast<int>(f(0xf0u, 0xccu, 0xaau) & 0xffu);
}
constexpr int TableF =
    TruthTable([](unsigned b, unsigned c, unsigned d) { return (b & c) | (~b & d); });
constexpr int TableG =
    TruthTable([](unsigned b, unsigned c, unsigned d) { return (b & d) | (c & ~d); });
constexpr int TableH = TruthTable([](unsigned b, unsigned c, unsigned d) { return b ^ c ^ d; });
constexpr int TableI = TruthTable([](unsigned b, unsigned c, unsigned d) { return c ^ (b | ~d); });
constexpr int TableOfRound[4] = {TableF, TableG, TableH, TableI};

struct Avx512 {
    using Reg = __m512i;
    using Mask = __mmask16;
    static constexpr int Width = 16;

    static KORVANE_LANE_INLINE Reg Load(const std::uint32_t* p) { return _mm512_loadu_si512(p); }
    static KORVANE_LANE_INLINE void Store(std::uint32_t* p, Reg v) { _mm512_storeu_si512(p, v); }
    static KORVANE_LANE_INLINE Reg Set1(std::uint32_t v) {
        return _mm512_set1_epi32(static_cast<int>(v));
    }
    static KORVANE_LANE_INLINE Reg Add(Reg a, Reg b) { return _mm512_add_epi32(a, b); }
    template <int S> static KORVANE_LANE_INLINE Reg Rotl(Reg v) { return _mm512_rol_epi32(v, S); }
    template <int Round> static KORVANE_LANE_INLINE Reg AddFn(Reg t, Reg b, Reg c, Reg d) {
        return Add(t, _mm512_ternarylogic_epi32(b, c, d, TableOfRound[Round]));
    }

    static KORVANE_LANE_INLINE Mask MakeMask(std::uint32_t bits) {
        return static_cast<Mask>(bits & 0xffffu);
    }
    static KORVANE_LANE_INLINE Reg AddMasked(Reg old, Reg sum, Mask mask) {
        return _mm512_mask_add_epi32(old, mask, old, sum);
    }

    // Sixteen blocks, one 64-byte row per lane, turned into sixteen rows of one word each.
    static KORVANE_LANE_INLINE void LoadWords(Reg (&x)[16], const unsigned char* const* at) {
        Reg t[16], u[16];
#pragma GCC unroll 8
        for (int k = 0; k < 8; ++k) {
            const Reg even = _mm512_loadu_si512(at[2 * k]);
            const Reg odd = _mm512_loadu_si512(at[2 * k + 1]);
            t[2 * k] = _mm512_unpacklo_epi32(even, odd);
            t[2 * k + 1] = _mm512_unpackhi_epi32(even, odd);
        }
        // u[4m + w]: in each 128-bit quarter q, lanes 4m .. 4m+3 of word 4q + w.
#pragma GCC unroll 4
        for (int m = 0; m < 4; ++m) {
            u[4 * m + 0] = _mm512_unpacklo_epi64(t[4 * m], t[4 * m + 2]);
            u[4 * m + 1] = _mm512_unpackhi_epi64(t[4 * m], t[4 * m + 2]);
            u[4 * m + 2] = _mm512_unpacklo_epi64(t[4 * m + 1], t[4 * m + 3]);
            u[4 * m + 3] = _mm512_unpackhi_epi64(t[4 * m + 1], t[4 * m + 3]);
        }
        // Word 4q + w gathers quarter q of u[w], u[4 + w], u[8 + w] and u[12 + w].
#pragma GCC unroll 4
        for (int w = 0; w < 4; ++w) {
            const Reg low01 = _mm512_shuffle_i32x4(u[w], u[4 + w], 0x44);
            const Reg high01 = _mm512_shuffle_i32x4(u[w], u[4 + w], 0xee);
            const Reg low23 = _mm512_shuffle_i32x4(u[8 + w], u[12 + w], 0x44);
            const Reg high23 = _mm512_shuffle_i32x4(u[8 + w], u[12 + w], 0xee);
            x[w] = _mm512_shuffle_i32x4(low01, low23, 0x88);
            x[4 + w] = _mm512_shuffle_i32x4(low01, low23, 0xdd);
            x[8 + w] = _mm512_shuffle_i32x4(high01, high23, 0x88);
            x[12 + w] = _mm512_shuffle_i32x4(high01, high23, 0xdd);
        }
    }
};

} // namespace

void CompressAvx512(Words words, const unsigned char* const* data, const std::size_t* blocks) {
    LaneCompress<Avx512, 1>::Run(words, data, blocks);
}

void CompressAvx512x2(Words words, const unsigned char* const* data, const std::size_t* blocks) {
    LaneCompress<Avx512, 2>::Run(words, data, blocks);
}

} // namespace lanes
