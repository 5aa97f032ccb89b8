/*
 * Turns a digest into hex by table lookup and steps a 32-bit xorshift state, which must never be
 * zero, since zero maps to itself.
 */
#include "Md5Support.h"

namespace korvane_test {

std::string ToHex(const unsigned char digest[16]) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (int i = 0; i < 16; ++i) {
        hex += kDigits[digest[i] >> 4];
        hex += kDigits[digest[i] & 0x0f];
    }
    return hex;
}

std::uint32_t SplitRng::Next() {
    x_ ^= x_ << 13;
    x_ ^= x_ >> 17;
    x_ ^= x_ << 5;
    return x_;
}

} // namespace korvane_test
