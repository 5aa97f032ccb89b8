// Every algorithm a file can be digested in, against the coreutils tool of its name, through
// the same read as MD5; and two algorithms computed in one read.
#include "DigestCore.h"
#include "Files.h"
#include "Md5Oracle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using digestcore::Algorithm;
using digestcore::Algorithms;
using digestcore::FileDigest;

struct Kind {
    Algorithm algorithm;
    const char* tool;
    const char* name;
    std::size_t bytes;
};

const Kind Kinds[] = {
    {Algorithm::Md5, "md5sum", "MD5", 16},
    {Algorithm::Sha1, "sha1sum", "SHA-1", 20},
    {Algorithm::Sha224, "sha224sum", "SHA-224", 28},
    {Algorithm::Sha256, "sha256sum", "SHA-256", 32},
    {Algorithm::Sha384, "sha384sum", "SHA-384", 48},
    {Algorithm::Sha512, "sha512sum", "SHA-512", 64},
    {Algorithm::Blake2b, "b2sum", "BLAKE2b", 64},
};

// Empty, one small chunk, a small chunk's edge, and a large file over several large chunks.
const std::size_t Sizes[] = {0, 3, 4096, 600001};

std::string Digest(const std::string& path, Algorithms algorithms) {
    FileDigest file;
    if (!file.Open(path.c_str(), algorithms))
        return "not opened";
    static unsigned char buffer[digestcore::BufferSize];
    if (file.Read(buffer, {}) != digestcore::ReadOutcome::Complete)
        return "not read";
    char hex[digestcore::DigestTextSize];
    file.Hex(hex);
    return hex;
}

TEST(HasherTest, EveryAlgorithmMatchesItsCoreutilsTool) {
    TempFolder folder;
    for (const std::size_t size : Sizes) {
        const std::string path = folder.Write("f" + std::to_string(size),
                                              RandomBytes(size, static_cast<unsigned>(size)));
        for (const Kind& kind : Kinds) {
            SCOPED_TRACE(std::string(kind.name) + " of " + std::to_string(size) + " bytes");
            EXPECT_EQ(Digest(path, kind.algorithm), OracleDigestOfFile(kind.tool, path));
            EXPECT_EQ(digestcore::DigestBytes(kind.algorithm), kind.bytes);
            EXPECT_EQ(digestcore::AlgorithmName(kind.algorithm), kind.name);
        }
    }
}

// A digest of 128 digits that could be either: both come from the one read, in the order
// asked, a blank between them.
TEST(HasherTest, TwoAlgorithmsInOneRead) {
    TempFolder folder;
    const std::string path = folder.Write("both", RandomBytes(700000, 7));
    EXPECT_EQ(Digest(path, Algorithms(Algorithm::Sha512, Algorithm::Blake2b)),
              OracleDigestOfFile("sha512sum", path) + " " + OracleDigestOfFile("b2sum", path));
}

// A digest object serves file after file in different algorithms, and a read stopped half way
// leaves nothing behind for the next.
TEST(HasherTest, OneObjectOverFilesOfDifferentAlgorithms) {
    TempFolder folder;
    const std::string a = folder.Write("a", RandomBytes(100000, 1));
    const std::string b = folder.Write("b", RandomBytes(5000, 2));
    FileDigest file;
    static unsigned char buffer[digestcore::BufferSize];
    ASSERT_TRUE(file.Open(a.c_str(), Algorithm::Sha256));
    digestcore::ReadCallbacks stop;
    stop.proceed = [] { return false; };
    ASSERT_EQ(file.Read(buffer, stop), digestcore::ReadOutcome::Stopped);
    for (const Kind& kind : {Kinds[3], Kinds[0], Kinds[6], Kinds[3]}) {
        SCOPED_TRACE(kind.name);
        ASSERT_TRUE(file.Open(b.c_str(), kind.algorithm));
        ASSERT_EQ(file.Read(buffer, {}), digestcore::ReadOutcome::Complete);
        char hex[digestcore::DigestTextSize];
        file.Hex(hex);
        EXPECT_EQ(hex, OracleDigestOfFile(kind.tool, b));
    }
}

} // namespace
