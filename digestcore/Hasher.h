// The hash a reader runs over a file, behind one small interface: MD5 by the project's own
// engine, the SHA family and BLAKE2b by OpenSSL's libcrypto. Whoever reads the file does not
// care which one runs. This header names no OpenSSL type its users would have to include.
#pragma once

#include "Key.h"

#include <cstddef>
#include <optional>
#include <string_view>

struct evp_md_ctx_st;

namespace digestcore {

enum class Algorithm : unsigned char { Md5, Sha1, Sha224, Sha256, Sha384, Sha512, Blake2b };

// The widest digest of them all (SHA-512, BLAKE2b-512), in bytes and in hexadecimal digits.
constexpr std::size_t MaxDigestBytes = 64;
constexpr std::size_t MaxHexDigits = 2 * MaxDigestBytes;

std::size_t DigestBytes(Algorithm algorithm);
// "MD5", "SHA-1", "SHA-224", "SHA-256", "SHA-384", "SHA-512", "BLAKE2b".
std::string_view AlgorithmName(Algorithm algorithm);

// What one read of a file computes: one algorithm, or two at once when a digest of 128 digits
// does not tell whether it is SHA-512 or BLAKE2b, so that the file is read once all the same.
struct Algorithms {
    Algorithms(Algorithm first = Algorithm::Md5) : First(first) {}
    Algorithms(Algorithm first, Algorithm second) : First(first), Second(second) {}
    bool operator==(const Algorithms&) const = default;
    Algorithm First;
    std::optional<Algorithm> Second;
};

class Hasher {
public:
    Hasher() = default;
    ~Hasher();
    Hasher(const Hasher&) = delete;
    Hasher& operator=(const Hasher&) = delete;

    // Begins a new digest; what was hashed before is dropped. False when the library could not
    // set the algorithm up (no memory, or a libcrypto built without it): nothing may be hashed.
    bool Start(Algorithm algorithm);
    void Update(const unsigned char* data, std::size_t size);
    // The digest's DigestBytes() bytes into `digest`; Start() again before the next Update().
    void Finish(unsigned char* digest);
    // Wipes a digest left unfinished; nothing to do for one finished or never started.
    void Wipe();
    Algorithm Kind() const { return FAlgorithm; }

private:
    Algorithm FAlgorithm = Algorithm::Md5;
    // Started and not finished: bytes of a message may be in the context.
    bool FUnfinished = false;
    MD5_CTX FMd5{};
    // Allocated at the first algorithm OpenSSL computes, and kept for the next Start().
    evp_md_ctx_st* FEvp = nullptr;
};

} // namespace digestcore
