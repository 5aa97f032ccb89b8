// What a correct MD5 gives, from md5sum, which shares no code with the program's engine. Every
// test that needs a digest to compare with takes it from here.
#pragma once

#include <cstddef>
#include <iterator>
#include <string>
#include <sys/types.h>

// Digests bytes handed over in pieces, for messages too large to hold at once: they stream
// through a pipe into one md5sum started with the first piece.
class Md5Oracle {
public:
    Md5Oracle() = default;
    ~Md5Oracle();
    Md5Oracle(const Md5Oracle&) = delete;
    Md5Oracle& operator=(const Md5Oracle&) = delete;

    void Add(const void* data, std::size_t size);
    // 32 lowercase hex characters: the digest of everything added; nothing may be added after.
    std::string Hex();

private:
    bool Start();

    pid_t FChild = -1;
    int FInput = -1;  // md5sum's standard input
    int FOutput = -1; // md5sum's standard output
    bool FFailed = false;
};

std::string OracleMd5(const void* data, std::size_t size);
// Any contiguous bytes: std::string, std::vector<unsigned char>, QByteArray.
template <class Bytes> std::string OracleMd5(const Bytes& bytes) {
    return OracleMd5(std::data(bytes), static_cast<std::size_t>(std::size(bytes)));
}
// md5sum's digest of the file's bytes as they are on disk now, read by md5sum itself.
std::string OracleMd5OfFile(const std::string& path);
// The same from another coreutils digest tool ("sha256sum", "b2sum", ...), in its own length.
std::string OracleDigestOfFile(const std::string& tool, const std::string& path);
