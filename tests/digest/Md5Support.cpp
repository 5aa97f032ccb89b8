#include "Md5Support.h"

#include <QByteArrayView>
#include <QCryptographicHash>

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

std::string OracleMd5(const Bytes& message) {
    const QByteArrayView view(message.data(), static_cast<qsizetype>(message.size()));
    return QCryptographicHash::hash(view, QCryptographicHash::Md5).toHex().toStdString();
}

std::uint32_t SplitRng::Next() {
    x_ ^= x_ << 13;
    x_ ^= x_ >> 17;
    x_ ^= x_ << 5;
    return x_;
}

Bytes RandomBytes(std::size_t size, std::uint32_t seed) {
    SplitRng rng(seed * 2654435761u + 1);
    Bytes bytes(size);
    for (auto& byte : bytes)
        byte = static_cast<unsigned char>(rng.Next() >> 24);
    return bytes;
}

} // namespace korvane_test
