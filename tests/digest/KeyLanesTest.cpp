// The multi-buffer engine, every kernel this machine runs, against the scalar engine and md5sum:
// one message per lane, the lanes fed the way a batch feeds them, a few blocks per lane at a time,
// each lane padded as soon as its whole blocks are in.
#include "KeyLanes.h"
#include "Key.h"
#include "Md5Support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace korvane_test {
namespace {

std::string ScalarMd5(const Bytes& message) {
    MD5_CTX context;
    MD5Init(&context);
    MD5Update(&context, message.data(), static_cast<unsigned int>(message.size()));
    unsigned char digest[16];
    MD5Final(digest, &context);
    return ToHex(digest);
}

// md5sum is slow to start, and every kernel asks for the same messages: ask once per message.
std::string Expected(const Bytes& message) {
    // Keyed by the bytes as a string: GCC 12 at -O3 warns falsely on the comparison of two
    // vectors of bytes inside a map.
    static std::map<std::string, std::string> known;
    const std::string key(message.begin(), message.end());
    auto found = known.find(key);
    if (found == known.end())
        found = known.emplace(key, OracleMd5(message)).first;
    return found->second;
}

// Feeds every lane its message, at most `perRound` whole blocks per lane and Update; a lane
// whose whole blocks are in gets its final blocks from Pad in the next Update, so lanes of
// different lengths end in different rounds. Returns each lane's digest.
std::vector<std::string> DigestInLanes(KeyLanes& lanes, const std::vector<Bytes>& messages,
                                       std::size_t perRound) {
    const unsigned count = lanes.Lanes();
    std::vector<std::size_t> done(count, 0); // bytes of whole blocks already in
    std::vector<bool> padded(count, false);
    std::vector<unsigned char> finals(count * 2 * KeyLanes::BlockSize);
    for (unsigned lane = 0; lane < count; ++lane)
        lanes.Init(lane);

    for (bool busy = true; busy;) {
        busy = false;
        const unsigned char* data[KeyLanes::MaxLanes] = {};
        std::size_t blocks[KeyLanes::MaxLanes] = {};
        for (unsigned lane = 0; lane < count; ++lane) {
            const Bytes& message = messages[lane];
            const std::size_t whole = (message.size() - done[lane]) / KeyLanes::BlockSize;
            if (whole > 0) {
                blocks[lane] = std::min(whole, perRound);
                data[lane] = message.data() + done[lane];
                done[lane] += blocks[lane] * KeyLanes::BlockSize;
            } else if (!padded[lane]) {
                unsigned char* out = finals.data() + lane * 2 * KeyLanes::BlockSize;
                blocks[lane] =
                    lanes.Pad(lane, message.data() + done[lane], message.size() - done[lane], out);
                data[lane] = out;
                padded[lane] = true;
            }
            busy = busy || blocks[lane] > 0;
        }
        if (busy)
            lanes.Update(data, blocks);
    }

    std::vector<std::string> digests;
    for (unsigned lane = 0; lane < count; ++lane) {
        unsigned char digest[16];
        lanes.Digest(lane, digest);
        digests.push_back(ToHex(digest));
    }
    return digests;
}

// Every lane's digest against md5sum's and the scalar engine's for the same message.
void ExpectLanesGiveTheDigests(KeyLanes& lanes, const std::vector<Bytes>& messages,
                               std::size_t perRound) {
    const std::vector<std::string> digests = DigestInLanes(lanes, messages, perRound);
    for (unsigned lane = 0; lane < lanes.Lanes(); ++lane) {
        const Bytes& message = messages[lane];
        EXPECT_EQ(digests[lane], Expected(message))
            << "lane " << lane << ", " << message.size() << " bytes, " << perRound
            << " blocks per round";
        EXPECT_EQ(digests[lane], ScalarMd5(message)) << "lane " << lane;
    }
}

// Lengths about the padding edges: 55 bytes after the last whole block still take their length
// in the same block, 56 to 63 need a block more; and a few multi-block ones.
constexpr std::size_t kEdgeLengths[] = {0,   1,   55,  56,  57,   63,   64,
                                        65,  119, 120, 121, 127,  128,  129,
                                        183, 184, 191, 192, 1000, 4096, 4096 + 56};

bool ScalarForced() {
    const char* wanted = std::getenv("KORVANE_MD5");
    return wanted != nullptr && std::strcmp(wanted, "scalar") == 0;
}

// Each kernel this build and CPU run; only the scalar engine when KORVANE_MD5 forces it, as in
// the second run of these tests (CMakeLists.txt).
std::vector<LaneKernel> KernelsToTest() {
    std::vector<LaneKernel> kernels = {LaneKernel::Scalar};
    if (ScalarForced())
        return kernels;
    for (const LaneKernel kernel : {LaneKernel::Avx2, LaneKernel::Avx512, LaneKernel::Avx512x2})
        if (LaneKernelRuns(kernel))
            kernels.push_back(kernel);
    return kernels;
}

class Lanes : public testing::TestWithParam<LaneKernel> {
protected:
    KeyLanes lanes_{GetParam()};
};

TEST_P(Lanes, RunTheKernelAsked) {
    EXPECT_EQ(lanes_.Kernel(), GetParam());
    const unsigned expected = GetParam() == LaneKernel::Avx512x2 ? 32
                              : GetParam() == LaneKernel::Avx512 ? 16
                                                                 : 8;
    EXPECT_EQ(lanes_.Lanes(), expected);
}

// Every lane at once the same length, each lane its own bytes, so that every lane ends in the
// same round; fed whole and a block per round.
TEST_P(Lanes, EveryLaneAtOnceForEachEdgeLength) {
    for (const std::size_t length : kEdgeLengths) {
        std::vector<Bytes> messages;
        for (unsigned lane = 0; lane < lanes_.Lanes(); ++lane)
            messages.push_back(
                RandomBytes(length, 1000 * static_cast<std::uint32_t>(length) + lane));
        ExpectLanesGiveTheDigests(lanes_, messages, 1);
        ExpectLanesGiveTheDigests(lanes_, messages, 1000);
    }
}

// Each lane a different edge length, so that lanes go idle while others go on, are padded in
// different rounds, and take one or two final blocks side by side.
TEST_P(Lanes, LanesOfDifferentLengthsEndInDifferentRounds) {
    for (std::size_t shift = 0; shift < std::size(kEdgeLengths); shift += 5) {
        std::vector<Bytes> messages;
        for (unsigned lane = 0; lane < lanes_.Lanes(); ++lane) {
            const std::size_t length = kEdgeLengths[(lane + shift) % std::size(kEdgeLengths)];
            messages.push_back(RandomBytes(length, static_cast<std::uint32_t>(7 * lane + shift)));
        }
        for (const std::size_t perRound : {1, 3, 64})
            ExpectLanesGiveTheDigests(lanes_, messages, perRound);
    }
}

// Lengths of two whole blocks and a tail of 0 to 55 bytes: every lane's final block in the same
// round, with a different tail in each.
TEST_P(Lanes, LanesOfDifferentLengthsEndInTheSameRound) {
    std::vector<Bytes> messages;
    for (unsigned lane = 0; lane < lanes_.Lanes(); ++lane)
        messages.push_back(RandomBytes(128 + (lane * 7) % 56, 300 + lane));
    ExpectLanesGiveTheDigests(lanes_, messages, 1);
}

TEST_P(Lanes, GiveTheRfc1321Vectors) {
    const std::pair<const char*, const char*> vectors[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"1234567890123456789012345678901234567890"
         "1234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    std::vector<Bytes> messages;
    for (unsigned lane = 0; lane < lanes_.Lanes(); ++lane) {
        const std::string text = vectors[lane % std::size(vectors)].first;
        messages.emplace_back(text.begin(), text.end());
    }
    const std::vector<std::string> digests = DigestInLanes(lanes_, messages, 1);
    for (unsigned lane = 0; lane < lanes_.Lanes(); ++lane)
        EXPECT_EQ(digests[lane], vectors[lane % std::size(vectors)].second) << "lane " << lane;
}

// A lane's running state goes on in the scalar engine mid-message, and a message the scalar
// engine began goes on in a lane; neither starts over.
TEST_P(Lanes, HandOverMidMessageBothWays) {
    const Bytes message = RandomBytes(64 * 37 + 21, 77);
    const unsigned last = lanes_.Lanes() - 1;
    const unsigned char* data[KeyLanes::MaxLanes] = {};
    std::size_t blocks[KeyLanes::MaxLanes] = {};
    data[last] = message.data();
    blocks[last] = 10;
    lanes_.Update(data, blocks);

    MD5_CTX context;
    lanes_.Store(last, &context);
    EXPECT_EQ(context.count[0], 10u * 64 * 8);
    unsigned char digest[16];
    lanes_.Final(last, message.data() + 640, message.size() - 640, digest);
    EXPECT_EQ(ToHex(digest), Expected(message));

    MD5Update(&context, message.data() + 640, 64 * 5);
    ASSERT_TRUE(lanes_.Load(0, context));
    data[last] = nullptr;
    blocks[last] = 0;
    data[0] = message.data() + 64 * 15;
    blocks[0] = 22;
    lanes_.Update(data, blocks);
    lanes_.Final(0, message.data() + 64 * 37, 21, digest);
    EXPECT_EQ(ToHex(digest), Expected(message));
}

// A record holding bytes of an unfinished block cannot go into a lane; the lane keeps its own.
TEST_P(Lanes, RefuseARecordWithBytesPending) {
    const Bytes message = RandomBytes(100, 5);
    MD5_CTX context;
    MD5Init(&context);
    MD5Update(&context, message.data(), 100);
    EXPECT_FALSE(lanes_.Load(1, context));
    unsigned char digest[16];
    lanes_.Final(1, message.data(), message.size(), digest);
    EXPECT_EQ(ToHex(digest), Expected(message));
}

// Lanes given no blocks keep their words while the others move on.
TEST_P(Lanes, IdleLanesKeepTheirState) {
    const Bytes message = RandomBytes(64 * 4, 9);
    const unsigned char* data[KeyLanes::MaxLanes] = {};
    std::size_t blocks[KeyLanes::MaxLanes] = {};
    for (unsigned lane = 0; lane < lanes_.Lanes(); lane += 2) {
        data[lane] = message.data();
        blocks[lane] = 4;
    }
    lanes_.Update(data, blocks);
    for (unsigned lane = 0; lane < lanes_.Lanes(); ++lane) {
        unsigned char digest[16];
        lanes_.Final(lane, nullptr, 0, digest);
        EXPECT_EQ(ToHex(digest), Expected(lane % 2 == 0 ? message : Bytes{})) << "lane " << lane;
    }
}

// The length in the final block carries the count's high word: a lane loaded with a count past
// 2^32 bits pads as the scalar engine's MD5Final does.
TEST_P(Lanes, PadCarriesTheCountsHighWord) {
    MD5_CTX context{};
    context.state[0] = 0x01234567;
    context.state[1] = 0x89abcdef;
    context.state[2] = 0xfedcba98;
    context.state[3] = 0x76543210;
    context.count[0] = 0xfffffe00u;
    context.count[1] = 0x5;
    for (const std::size_t tail : {0, 30, 60}) {
        ASSERT_TRUE(lanes_.Load(2, context));
        const Bytes bytes = RandomBytes(tail, 3);
        unsigned char scalar[16];
        lanes_.Final(2, bytes.data(), tail, scalar);

        unsigned char finals[2 * KeyLanes::BlockSize];
        const unsigned char* data[KeyLanes::MaxLanes] = {};
        std::size_t blocks[KeyLanes::MaxLanes] = {};
        data[2] = finals;
        blocks[2] = lanes_.Pad(2, bytes.data(), tail, finals);
        EXPECT_EQ(blocks[2], tail < 56 ? 1u : 2u);
        lanes_.Update(data, blocks);
        unsigned char laned[16];
        lanes_.Digest(2, laned);
        EXPECT_EQ(ToHex(laned), ToHex(scalar)) << tail << " bytes of tail";
    }
}

std::string KernelName(const testing::TestParamInfo<LaneKernel>& info) {
    return LaneKernelName(info.param);
}

INSTANTIATE_TEST_SUITE_P(EveryKernel, Lanes, testing::ValuesIn(KernelsToTest()), KernelName);

// What the program takes: the widest kernel here, or the scalar engine when forced.
TEST(DefaultLanes, FollowTheEnvironment) {
    EXPECT_EQ(BestLaneKernel(), KernelsToTest().back());
    EXPECT_EQ(KeyLanes().Kernel(), KernelsToTest().back());
}

} // namespace
} // namespace korvane_test
