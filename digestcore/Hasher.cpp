#include "Hasher.h"

#include <openssl/evp.h>

#include <array>
#include <cstring>

namespace digestcore {

namespace {

struct AlgorithmInfo {
    std::string_view name;
    const char* openSslName; // null: the project's own engine
    std::size_t bytes;
};

constexpr std::array<AlgorithmInfo, 7> Infos{{
    {"MD5", nullptr, 16},
    {"SHA-1", "SHA1", 20},
    {"SHA-224", "SHA224", 28},
    {"SHA-256", "SHA256", 32},
    {"SHA-384", "SHA384", 48},
    {"SHA-512", "SHA512", 64},
    {"BLAKE2b", "BLAKE2B-512", 64},
}};

const AlgorithmInfo& Info(Algorithm algorithm) {
    return Infos.at(static_cast<std::size_t>(algorithm));
}

// Fetched once per algorithm and kept for the process: looking an algorithm up by its name
// takes OpenSSL a lock and a search, far more than hashing a small file's first chunk. The
// statics are made once even when several readers ask at the same time. Null when libcrypto
// lacks the algorithm.
const EVP_MD* Fetched(Algorithm algorithm) {
    static const std::array<EVP_MD*, Infos.size()> fetched = [] {
        std::array<EVP_MD*, Infos.size()> all{};
        for (std::size_t i = 0; i < Infos.size(); ++i)
            if (Infos[i].openSslName)
                all[i] = EVP_MD_fetch(nullptr, Infos[i].openSslName, nullptr);
        return all;
    }();
    return fetched.at(static_cast<std::size_t>(algorithm));
}

} // namespace

std::size_t DigestBytes(Algorithm algorithm) {
    return Info(algorithm).bytes;
}

std::string_view AlgorithmName(Algorithm algorithm) {
    return Info(algorithm).name;
}

Hasher::~Hasher() {
    Wipe();
    EVP_MD_CTX_free(FEvp);
}

bool Hasher::Start(Algorithm algorithm) {
    FAlgorithm = algorithm;
    FUnfinished = true;
    if (algorithm == Algorithm::Md5) {
        MD5Init(&FMd5);
        return true;
    }
    if (!FEvp)
        FEvp = EVP_MD_CTX_new();
    const EVP_MD* md = Fetched(algorithm);
    return FEvp && md && EVP_DigestInit_ex2(FEvp, md, nullptr) == 1;
}

void Hasher::Update(const unsigned char* data, std::size_t size) {
    if (FAlgorithm != Algorithm::Md5) {
        EVP_DigestUpdate(FEvp, data, size);
        return;
    }
    // The engine counts in unsigned int.
    constexpr std::size_t Most = 1U << 30;
    for (; size > Most; data += Most, size -= Most)
        MD5Update(&FMd5, data, static_cast<unsigned int>(Most));
    MD5Update(&FMd5, data, static_cast<unsigned int>(size));
}

void Hasher::Finish(unsigned char* digest) {
    FUnfinished = false;
    if (FAlgorithm == Algorithm::Md5) {
        MD5Final(digest, &FMd5); // also wipes the context
        return;
    }
    unsigned int length = 0;
    EVP_DigestFinal_ex(FEvp, digest, &length);
}

// MD5Final() wipes its context, so a finished MD5 digest costs nothing more here, at a file's
// close and in the destructor alike. One left unfinished is zeroed, not finished: finishing
// hashed a block of padding, a good part of what a file held for the lanes costs, whose context
// was started and never fed. libcrypto's context is reset all the same: its final step may leave
// the last block of the message in it.
void Hasher::Wipe() {
    if (FUnfinished && FAlgorithm == Algorithm::Md5)
        ::explicit_bzero(&FMd5, sizeof FMd5);
    FUnfinished = false;
    if (FEvp)
        EVP_MD_CTX_reset(FEvp);
}

} // namespace digestcore
