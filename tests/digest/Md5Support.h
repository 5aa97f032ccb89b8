// Shared by the engine's tests: messages as the engine takes them, hex output and split sizes.
// The oracle and the random bytes are every test's (common/).
#ifndef KORVANE_TESTS_DIGEST_MD5SUPPORT_H
#define KORVANE_TESTS_DIGEST_MD5SUPPORT_H

#include "Files.h"
#include "Md5Oracle.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace korvane_test {

using Bytes = std::vector<unsigned char>;

// Lowercase hex of a 16-byte digest, high four bits of each byte first.
std::string ToHex(const unsigned char digest[16]);

// The common random bytes as a message.
inline Bytes RandomBytes(std::size_t size, std::uint32_t seed) {
    const std::string bytes = ::RandomBytes(size, seed);
    return Bytes(bytes.begin(), bytes.end());
}

// A small, fast generator for choosing piece sizes, so that a failing case can be replayed.
class SplitRng {
public:
    explicit SplitRng(std::uint32_t seed) : x_(seed == 0 ? 0x9e3779b9u : seed) {}
    std::uint32_t Next();
    std::size_t Below(std::size_t bound) { return Next() % bound; }

private:
    std::uint32_t x_;
};

} // namespace korvane_test

#endif
