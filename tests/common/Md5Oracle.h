// What a correct MD5 gives, from Qt's own implementation, which shares no code with the
// program's engine. Every test that needs a digest to compare with takes it from here.
#pragma once

#include <QCryptographicHash>
#include <cstddef>
#include <iterator>
#include <string>

// Digests bytes handed over in pieces, for messages too large to hold at once.
class Md5Oracle {
public:
    void Add(const void* data, std::size_t size);
    // 32 lowercase hex characters: the digest of everything added so far.
    std::string Hex() const;

private:
    QCryptographicHash FHash{QCryptographicHash::Md5};
};

std::string OracleMd5(const void* data, std::size_t size);
// Any contiguous bytes: std::string, std::vector<unsigned char>, QByteArray.
template <class Bytes> std::string OracleMd5(const Bytes& bytes) {
    return OracleMd5(std::data(bytes), static_cast<std::size_t>(std::size(bytes)));
}
// The oracle's digest of the file's bytes as they are on disk now.
std::string OracleMd5OfFile(const std::string& path);
