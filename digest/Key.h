// MD5 message digest (RFC 1321) over a message that arrives in pieces of any size.
//
// The record and the three calls keep the shape of the RFC's reference code, so the engine can be
// read side by side with it. Calling order: MD5Init, any number of MD5Update, then MD5Final once;
// MD5Final leaves the record all zero, and a new message starts with MD5Init again.
#ifndef KORVANE_DIGEST_KEY_H
#define KORVANE_DIGEST_KEY_H

#include <cstdint>
#include <type_traits>

struct MD5_CTX {
    std::uint32_t state[4];   // chaining words A, B, C, D
    std::uint32_t count[2];   // message bits absorbed, modulo 2^64, low word first
    unsigned char buffer[64]; // message bytes not yet compressed, from its start
};

// Callers copy and compare the record as raw bytes; keep it a plain, unpadded block.
static_assert(sizeof(MD5_CTX) == 4 * 4 + 2 * 4 + 64, "MD5_CTX must not contain padding");
static_assert(std::is_trivially_copyable_v<MD5_CTX> && std::is_standard_layout_v<MD5_CTX>);

void MD5Init(MD5_CTX* context);
void MD5Update(MD5_CTX* context, const unsigned char* input, unsigned int inputLen);
void MD5Final(unsigned char digest[16], MD5_CTX* context);

#endif
