// The kernels behind KeyLanes, one per instruction set. Each lives in a source file of its own
// that is compiled for its instruction set, and only KeyLanes calls it, after the CPU has said
// that it runs that set. Such a file must not call an inline function of a shared header (the
// C++ library's included): the linker might keep that file's copy, built for the wider set,
// for every caller in the program.
#ifndef KORVANE_DIGEST_LANEKERNELS_H
#define KORVANE_DIGEST_LANEKERNELS_H

#include <cstddef>
#include <cstdint>

namespace lanes {

// The lanes' chaining words, a row per word (A, B, C, D) and a column per lane.
using Words = std::uint32_t (*)[32];

// Compresses, for each of the kernel's lanes, `blocks[lane]` consecutive 64-byte blocks from
// `data[lane]` into that lane's words; a lane whose count is used up keeps its words.
using Kernel = void (*)(Words words, const unsigned char* const* data, const std::size_t* blocks);

#if defined(KORVANE_LANES_AVX2)
void CompressAvx2(Words words, const unsigned char* const* data, const std::size_t* blocks);
#endif
#if defined(KORVANE_LANES_AVX512)
void CompressAvx512(Words words, const unsigned char* const* data, const std::size_t* blocks);
void CompressAvx512x2(Words words, const unsigned char* const* data, const std::size_t* blocks);
#endif

} // namespace lanes

#endif
