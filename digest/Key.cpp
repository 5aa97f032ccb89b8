// MD5 engine after RFC 1321: the reference code's operations, in the same order, with inline
// functions in place of its macros.
#include "Key.h"

#include <bit>
#include <cstddef>
#include <cstdint>

namespace {

using UINT4 = std::uint32_t;

// Rotation amounts of RFC 1321 section 3.4, one group of four per round.
constexpr int S11 = 7, S12 = 12, S13 = 17, S14 = 22;
constexpr int S21 = 5, S22 = 9, S23 = 14, S24 = 20;
constexpr int S31 = 4, S32 = 11, S33 = 16, S34 = 23;
constexpr int S41 = 6, S42 = 10, S43 = 15, S44 = 21;

// 0x80 and then zeros: MD5Final takes as much of it as the last block needs.
constexpr unsigned char PADDING[64] = {0x80};

// Every copy into the buffer and every wipe goes through these two, as in the reference code.
void MD5_memcpy(unsigned char* output, const unsigned char* input, unsigned int len) {
    for (unsigned int i = 0; i < len; i++)
        output[i] = input[i];
}

// The wipes fall on memory that is dead right after them: the block copy on the stack, and a
// context that the caller is about to drop. An optimiser removes such stores, so the fill ends
// with an empty asm statement that claims to read memory through `output`; it emits no code.
// A volatile fill would keep the stores as well, but one byte at a time: measured, that made
// the engine some 15% slower.
void MD5_memset(void* output, int value, unsigned int len) {
    auto* out = static_cast<unsigned char*>(output);
    for (unsigned int i = 0; i < len; i++)
        out[i] = static_cast<unsigned char>(value);
#if defined(__GNUC__)
    __asm__ __volatile__("" : : "r"(output) : "memory");
#endif
}

// Words meet bytes little-endian first. Assembled byte by byte, a load reads the same on any
// host, and compilers fold it into one plain load where the host is little-endian itself.
constexpr UINT4 LoadLE(const unsigned char* p) {
    return UINT4{p[0]} | UINT4{p[1]} << 8 | UINT4{p[2]} << 16 | UINT4{p[3]} << 24;
}

void Encode(unsigned char* output, const UINT4* input, unsigned int len) {
    for (unsigned int i = 0, j = 0; j < len; i++, j += 4) {
        output[j] = static_cast<unsigned char>(input[i] & 0xff);
        output[j + 1] = static_cast<unsigned char>((input[i] >> 8) & 0xff);
        output[j + 2] = static_cast<unsigned char>((input[i] >> 16) & 0xff);
        output[j + 3] = static_cast<unsigned char>((input[i] >> 24) & 0xff);
    }
}

void Decode(UINT4* output, const unsigned char* input, unsigned int len) {
    for (std::size_t i = 0; i < len / 4; i++)
        output[i] = LoadLE(input + 4 * i);
}

// The steps below are one long chain through a, b, c and d; its latency, not the count of
// operations, bounds the speed. So each step first folds into `a` whatever does not depend on
// `b`, the word the previous step has only just produced, and touches `b` as late as it can.

// F(b, c, d) = (b & c) | (~b & d), written so that b enters through one AND and one XOR.
constexpr UINT4 F(UINT4 x, UINT4 y, UINT4 z) {
    return ((y ^ z) & x) ^ z;
}
constexpr UINT4 H(UINT4 x, UINT4 y, UINT4 z) {
    return x ^ (y ^ z);
}
constexpr UINT4 I(UINT4 x, UINT4 y, UINT4 z) {
    return y ^ (x | ~z);
}

inline void FF(UINT4& a, UINT4 b, UINT4 c, UINT4 d, UINT4 x, int s, UINT4 ac) {
    a += x + ac;
    a += F(b, c, d);
    a = std::rotl(a, s) + b;
}

// G(b, c, d) = (b & d) | (c & ~d). Its two terms share no bit, so OR equals ADD, and they are
// added one after the other: the term without b is already in `a` when b arrives.
inline void GG(UINT4& a, UINT4 b, UINT4 c, UINT4 d, UINT4 x, int s, UINT4 ac) {
    a += x + ac;
    a += c & ~d;
    a += b & d;
    a = std::rotl(a, s) + b;
}

inline void HH(UINT4& a, UINT4 b, UINT4 c, UINT4 d, UINT4 x, int s, UINT4 ac) {
    a += x + ac;
    a += H(b, c, d);
    a = std::rotl(a, s) + b;
}

inline void II(UINT4& a, UINT4 b, UINT4 c, UINT4 d, UINT4 x, int s, UINT4 ac) {
    a += x + ac;
    a += I(b, c, d);
    a = std::rotl(a, s) + b;
}

void MD5Transform(UINT4 state[4], const unsigned char block[64]) {
    UINT4 a = state[0], b = state[1], c = state[2], d = state[3];
    UINT4 x[16];

    Decode(x, block, 64);

    // clang-format off
    // Round 1
    FF(a, b, c, d, x[ 0], S11, 0xd76aa478); // 1
    FF(d, a, b, c, x[ 1], S12, 0xe8c7b756); // 2
    FF(c, d, a, b, x[ 2], S13, 0x242070db); // 3
    FF(b, c, d, a, x[ 3], S14, 0xc1bdceee); // 4
    FF(a, b, c, d, x[ 4], S11, 0xf57c0faf); // 5
    FF(d, a, b, c, x[ 5], S12, 0x4787c62a); // 6
    FF(c, d, a, b, x[ 6], S13, 0xa8304613); // 7
    FF(b, c, d, a, x[ 7], S14, 0xfd469501); // 8
    FF(a, b, c, d, x[ 8], S11, 0x698098d8); // 9
    FF(d, a, b, c, x[ 9], S12, 0x8b44f7af); // 10
    FF(c, d, a, b, x[10], S13, 0xffff5bb1); // 11
    FF(b, c, d, a, x[11], S14, 0x895cd7be); // 12
    FF(a, b, c, d, x[12], S11, 0x6b901122); // 13
    FF(d, a, b, c, x[13], S12, 0xfd987193); // 14
    FF(c, d, a, b, x[14], S13, 0xa679438e); // 15
    FF(b, c, d, a, x[15], S14, 0x49b40821); // 16
    // Round 2
    GG(a, b, c, d, x[ 1], S21, 0xf61e2562); // 17
    GG(d, a, b, c, x[ 6], S22, 0xc040b340); // 18
    GG(c, d, a, b, x[11], S23, 0x265e5a51); // 19
    GG(b, c, d, a, x[ 0], S24, 0xe9b6c7aa); // 20
    GG(a, b, c, d, x[ 5], S21, 0xd62f105d); // 21
    GG(d, a, b, c, x[10], S22, 0x02441453); // 22
    GG(c, d, a, b, x[15], S23, 0xd8a1e681); // 23
    GG(b, c, d, a, x[ 4], S24, 0xe7d3fbc8); // 24
    GG(a, b, c, d, x[ 9], S21, 0x21e1cde6); // 25
    GG(d, a, b, c, x[14], S22, 0xc33707d6); // 26
    GG(c, d, a, b, x[ 3], S23, 0xf4d50d87); // 27
    GG(b, c, d, a, x[ 8], S24, 0x455a14ed); // 28
    GG(a, b, c, d, x[13], S21, 0xa9e3e905); // 29
    GG(d, a, b, c, x[ 2], S22, 0xfcefa3f8); // 30
    GG(c, d, a, b, x[ 7], S23, 0x676f02d9); // 31
    GG(b, c, d, a, x[12], S24, 0x8d2a4c8a); // 32
    // Round 3
    HH(a, b, c, d, x[ 5], S31, 0xfffa3942); // 33
    HH(d, a, b, c, x[ 8], S32, 0x8771f681); // 34
    HH(c, d, a, b, x[11], S33, 0x6d9d6122); // 35
    HH(b, c, d, a, x[14], S34, 0xfde5380c); // 36
    HH(a, b, c, d, x[ 1], S31, 0xa4beea44); // 37
    HH(d, a, b, c, x[ 4], S32, 0x4bdecfa9); // 38
    HH(c, d, a, b, x[ 7], S33, 0xf6bb4b60); // 39
    HH(b, c, d, a, x[10], S34, 0xbebfbc70); // 40
    HH(a, b, c, d, x[13], S31, 0x289b7ec6); // 41
    HH(d, a, b, c, x[ 0], S32, 0xeaa127fa); // 42
    HH(c, d, a, b, x[ 3], S33, 0xd4ef3085); // 43
    HH(b, c, d, a, x[ 6], S34, 0x04881d05); // 44
    HH(a, b, c, d, x[ 9], S31, 0xd9d4d039); // 45
    HH(d, a, b, c, x[12], S32, 0xe6db99e5); // 46
    HH(c, d, a, b, x[15], S33, 0x1fa27cf8); // 47
    HH(b, c, d, a, x[ 2], S34, 0xc4ac5665); // 48
    // Round 4
    II(a, b, c, d, x[ 0], S41, 0xf4292244); // 49
    II(d, a, b, c, x[ 7], S42, 0x432aff97); // 50
    II(c, d, a, b, x[14], S43, 0xab9423a7); // 51
    II(b, c, d, a, x[ 5], S44, 0xfc93a039); // 52
    II(a, b, c, d, x[12], S41, 0x655b59c3); // 53
    II(d, a, b, c, x[ 3], S42, 0x8f0ccc92); // 54
    II(c, d, a, b, x[10], S43, 0xffeff47d); // 55
    II(b, c, d, a, x[ 1], S44, 0x85845dd1); // 56
    II(a, b, c, d, x[ 8], S41, 0x6fa87e4f); // 57
    II(d, a, b, c, x[15], S42, 0xfe2ce6e0); // 58
    II(c, d, a, b, x[ 6], S43, 0xa3014314); // 59
    II(b, c, d, a, x[13], S44, 0x4e0811a1); // 60
    II(a, b, c, d, x[ 4], S41, 0xf7537e82); // 61
    II(d, a, b, c, x[11], S42, 0xbd3af235); // 62
    II(c, d, a, b, x[ 2], S43, 0x2ad7d2bb); // 63
    II(b, c, d, a, x[ 9], S44, 0xeb86d391); // 64
    // clang-format on

    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;

    MD5_memset(x, 0, sizeof(x));
}

} // namespace

void MD5Init(MD5_CTX* context) {
    context->count[0] = context->count[1] = 0;
    context->state[0] = 0x67452301;
    context->state[1] = 0xefcdab89;
    context->state[2] = 0x98badcfe;
    context->state[3] = 0x10325476;
}

void MD5Update(MD5_CTX* context, const unsigned char* input, unsigned int inputLen) {
    // Bytes already waiting in the buffer, taken before the count moves on.
    unsigned int index = (context->count[0] >> 3) & 0x3F;

    const UINT4 bits = static_cast<UINT4>(inputLen) << 3;
    if ((context->count[0] += bits) < bits)
        context->count[1]++;
    context->count[1] += static_cast<UINT4>(inputLen) >> 29;

    const unsigned int partLen = 64 - index;
    unsigned int i = 0;
    if (inputLen >= partLen) {
        MD5_memcpy(&context->buffer[index], input, partLen);
        MD5Transform(context->state, context->buffer);

        // Whole blocks straight from the caller's memory. "64 or more bytes left" is the
        // reference's i + 63 < inputLen, phrased so that it cannot wrap for lengths near 4 GiB.
        for (i = partLen; inputLen - i >= 64; i += 64)
            MD5Transform(context->state, &input[i]);

        index = 0;
    }

    MD5_memcpy(&context->buffer[index], &input[i], inputLen - i);
}

void MD5Final(unsigned char digest[16], MD5_CTX* context) {
    unsigned char bits[8];
    Encode(bits, context->count, 8);

    // Pad to 56 mod 64; a buffer already holding 56 or more bytes needs a block of its own.
    const unsigned int index = (context->count[0] >> 3) & 0x3f;
    const unsigned int padLen = (index < 56) ? (56 - index) : (120 - index);
    MD5Update(context, PADDING, padLen);
    MD5Update(context, bits, 8);

    Encode(digest, context->state, 16);

    MD5_memset(context, 0, sizeof(*context));
}
