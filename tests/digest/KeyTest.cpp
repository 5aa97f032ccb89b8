// The MD5 engine against RFC 1321's own test suite and against Qt's MD5 as an independent
// oracle, with every message fed in several ways that must all agree.
#include "Key.h"
#include "Md5Support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace korvane_test {
namespace {

unsigned int Len(std::size_t size) {
    return static_cast<unsigned int>(size);
}

std::string Finish(MD5_CTX& context) {
    unsigned char digest[16];
    MD5Final(digest, &context);
    return ToHex(digest);
}

// --- The ways of feeding one message; each must give the digest of the whole message. ---

std::string FedWhole(const Bytes& message) {
    MD5_CTX context;
    MD5Init(&context);
    MD5Update(&context, message.data(), Len(message.size()));
    return Finish(context);
}

std::string FedByteByByte(const Bytes& message) {
    MD5_CTX context;
    MD5Init(&context);
    for (const unsigned char byte : message)
        MD5Update(&context, &byte, 1);
    return Finish(context);
}

// Whole blocks are compressed straight from the caller's memory, which need not be aligned.
std::string FedUnaligned(const Bytes& message) {
    Bytes storage(3);
    storage.insert(storage.end(), message.begin(), message.end());
    MD5_CTX context;
    MD5Init(&context);
    MD5Update(&context, storage.data() + 3, Len(message.size()));
    return Finish(context);
}

// Pieces of every kind: empty ones, ones that close the pending block exactly, several blocks
// at once, and short odd ones, in an order that depends on the message length.
std::string FedInRandomSplits(const Bytes& message) {
    SplitRng rng(static_cast<std::uint32_t>(message.size()) + 17);
    MD5_CTX context;
    MD5Init(&context);
    std::size_t pos = 0;
    while (pos < message.size()) {
        std::size_t piece = 0;
        switch (rng.Below(4)) {
        case 0: // empty piece
            break;
        case 1: // up to the next 64-byte boundary of the message
            piece = 64 - pos % 64;
            break;
        case 2: // many blocks, usually not a whole number of them
            piece = 64 + rng.Below(5 * 64);
            break;
        default:
            piece = 1 + rng.Below(70);
            break;
        }
        piece = std::min(piece, message.size() - pos);
        MD5Update(&context, message.data() + pos, Len(piece));
        pos += piece;
    }
    MD5Update(&context, message.data() + pos, 0);
    return Finish(context);
}

// A copied context carries the whole state: the copy finishes the message alone, after the
// original has been trampled.
std::string FedAfterCopyingContext(const Bytes& message) {
    const std::size_t head = message.size() / 2;
    MD5_CTX original;
    MD5Init(&original);
    MD5Update(&original, message.data(), Len(head));
    MD5_CTX copy = original;
    std::memset(&original, 0xA5, sizeof(original));
    MD5Update(&copy, message.data() + head, Len(message.size() - head));
    return Finish(copy);
}

struct FeedMode {
    const char* name;
    std::string (*digest)(const Bytes&);
};

constexpr FeedMode kFeedModes[] = {
    {"whole", FedWhole},
    {"byte by byte", FedByteByByte},
    {"unaligned", FedUnaligned},
    {"random splits", FedInRandomSplits},
    {"after copying the context", FedAfterCopyingContext},
};

void ExpectAllFeedModesGive(const Bytes& message, const std::string& expected) {
    for (const FeedMode& mode : kFeedModes)
        EXPECT_EQ(mode.digest(message), expected) << "fed " << mode.name;
}

Bytes FromText(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// --- RFC 1321, appendix A.5 ---

struct Vector {
    const char* message;
    const char* digest;
};

void PrintTo(const Vector& vector, std::ostream* out) {
    *out << '"' << vector.message << '"';
}

class Rfc1321Suite : public testing::TestWithParam<Vector> {};

TEST_P(Rfc1321Suite, GivesThePublishedDigestHoweverFed) {
    ExpectAllFeedModesGive(FromText(GetParam().message), GetParam().digest);
}

INSTANTIATE_TEST_SUITE_P(
    AppendixA5, Rfc1321Suite,
    testing::Values(Vector{"", "d41d8cd98f00b204e9800998ecf8427e"},
                    Vector{"a", "0cc175b9c0f1b6a831c399e269772661"},
                    Vector{"abc", "900150983cd24fb0d6963f7d28e17f72"},
                    Vector{"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
                    Vector{"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
                    Vector{"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
                           "d174ab98d277d9f5a5611c2c9f419d9f"},
                    Vector{"12345678901234567890"
                           "12345678901234567890"
                           "12345678901234567890"
                           "12345678901234567890",
                           "57edf4a22be3c955ac49da2e2107b67a"}));

// --- Lengths around the padding boundaries, and longer ones, against the oracle ---

class MessageLength : public testing::TestWithParam<std::size_t> {};

// 55 waiting bytes take a 1-byte pad, 56 a whole extra block of 64, 63 a pad of 57, and a
// buffer with nothing waiting a pad of 56; the others sit one byte either side of those.
TEST_P(MessageLength, MatchesTheOracleHoweverFed) {
    const Bytes message = RandomBytes(GetParam(), static_cast<std::uint32_t>(GetParam()));
    ExpectAllFeedModesGive(message, OracleMd5(message));
}

// Between calls the record holds the exact bit count and the not yet compressed tail.
TEST_P(MessageLength, KeepsCountAndPendingTailBetweenCalls) {
    const std::size_t size = GetParam();
    const Bytes message = RandomBytes(size, static_cast<std::uint32_t>(size));
    MD5_CTX context;
    MD5Init(&context);
    MD5Update(&context, message.data(), Len(size));

    EXPECT_EQ(context.count[0], static_cast<std::uint32_t>(size * 8));
    EXPECT_EQ(context.count[1], 0u);
    const std::size_t pending = size % 64;
    EXPECT_TRUE(std::equal(message.end() - static_cast<std::ptrdiff_t>(pending), message.end(),
                           context.buffer));
}

INSTANTIATE_TEST_SUITE_P(PaddingBoundaries, MessageLength,
                         testing::Values<std::size_t>(0, 1, 54, 55, 56, 57, 62, 63, 64, 65, 118,
                                                      119, 120, 121, 127, 128, 129));
INSTANTIATE_TEST_SUITE_P(ManyBlocks, MessageLength,
                         testing::Values<std::size_t>(1000, 4096, 4096 + 17, 32768 + 55, 100000));

// --- Wiping ---

class FinalWipe : public testing::TestWithParam<std::size_t> {};

TEST_P(FinalWipe, LeavesEveryByteOfTheContextZeroAfterAGoodDigest) {
    const Bytes message = RandomBytes(GetParam(), 99);
    MD5_CTX context;
    std::memset(&context, 0xA5, sizeof(context)); // MD5Init leaves the buffer as it finds it
    MD5Init(&context);
    MD5Update(&context, message.data(), Len(message.size()));

    EXPECT_EQ(Finish(context), OracleMd5(message));
    const auto* bytes = reinterpret_cast<const unsigned char*>(&context);
    const std::vector<unsigned char> raw(bytes, bytes + sizeof(context));
    EXPECT_EQ(raw, std::vector<unsigned char>(sizeof(context), 0));
}

INSTANTIATE_TEST_SUITE_P(Lengths, FinalWipe, testing::Values<std::size_t>(0, 3, 55, 56, 64, 200));

// --- Random messages ---

TEST(RandomMessages, MatchTheOracleWhenFedInRandomSplits) {
    SplitRng rng(2024);
    for (std::uint32_t seed = 1; seed <= 400; ++seed) {
        const std::size_t size = seed % 50 == 0 ? 40000 + rng.Below(200000) : rng.Below(3000);
        const Bytes message = RandomBytes(size, seed);
        ASSERT_EQ(FedInRandomSplits(message), OracleMd5(message))
            << "seed " << seed << ", " << size << " bytes";
    }
}

// Two contexts in use at once do not disturb each other: the engine keeps no state of its own.
TEST(RandomMessages, InterleavedContextsStayIndependent) {
    const Bytes first = RandomBytes(5000, 1);
    const Bytes second = RandomBytes(3333, 2);
    MD5_CTX a, b;
    MD5Init(&a);
    MD5Init(&b);
    for (std::size_t pos = 0; pos < std::max(first.size(), second.size()); pos += 100) {
        if (pos < first.size())
            MD5Update(&a, first.data() + pos, Len(std::min<std::size_t>(100, first.size() - pos)));
        if (pos < second.size())
            MD5Update(&b, second.data() + pos,
                      Len(std::min<std::size_t>(100, second.size() - pos)));
    }
    EXPECT_EQ(Finish(a), OracleMd5(first));
    EXPECT_EQ(Finish(b), OracleMd5(second));
}

} // namespace
} // namespace korvane_test
