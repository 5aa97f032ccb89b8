/*
 * Hashes a byte string into a fixed-width hex string.
 */
#include "NameHash.h"

#include <cstdint>

namespace os {

std::string NameHash(std::string_view name) {
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const char c : name) {
        // The cast keeps bytes from 0x80 up from sign-extending into the upper hash bits.
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3u;
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex(16, '0');
    for (int i = 15; i >= 0; --i, hash >>= 4)
        hex[static_cast<std::size_t>(i)] = digits[hash & 0xf];
    return hex;
}

} // namespace os
