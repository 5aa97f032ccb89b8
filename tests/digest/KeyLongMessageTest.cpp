// Messages longer than 2^29 bytes: their bit count no longer fits the low count word, which wraps
// and carries into the high one. Slow by nature; registered under the ctest label `slow`.
#include "Key.h"
#include "Md5Support.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace korvane_test {
namespace {

TEST(Md5LongMessage, CountCarriesIntoTheHighWordAndTheDigestStaysStandard) {
    constexpr std::uint64_t kTotal = (std::uint64_t{1} << 29) + 333; // bytes
    // Piece sizes as a file reader or a careless caller might produce them; their sum is not a
    // multiple of 64, so the blocks straddle pieces all the way through the wrap.
    constexpr std::size_t kPieces[] = {4096, 1, 63, 0, 4000, 64, 777, 32768, 5};

    // One pool of random bytes, read round and round at a moving offset, stands for the message:
    // cheap to make, and no two consecutive blocks are alike.
    const Bytes pool = RandomBytes(65536 + 13, 7);

    MD5_CTX context;
    MD5Init(&context);
    Md5Oracle oracle;

    std::uint64_t fed = 0;
    std::size_t offset = 0;
    for (std::size_t k = 0; fed < kTotal; ++k) {
        std::size_t piece = kPieces[k % std::size(kPieces)];
        piece = std::min<std::size_t>({piece, pool.size() - offset, kTotal - fed});
        const unsigned char* bytes = pool.data() + offset;
        MD5Update(&context, bytes, static_cast<unsigned int>(piece));
        oracle.Add(bytes, piece);
        fed += piece;
        offset = (offset + piece) % pool.size();
    }

    const std::uint64_t bits = kTotal * 8;
    EXPECT_EQ(context.count[0], static_cast<std::uint32_t>(bits));
    EXPECT_EQ(context.count[1], static_cast<std::uint32_t>(bits >> 32));
    ASSERT_EQ(context.count[1], 1u) << "the message must be long enough to wrap the low word";

    unsigned char digest[16];
    MD5Final(digest, &context);
    EXPECT_EQ(ToHex(digest), oracle.Hex());
}

// Anonymous memory that is only read is backed by the kernel's one shared zero page: a message
// of 512 MiB of zero bytes without 512 MiB of fresh memory to fill, also under AddressSanitizer.
class ZeroPages {
public:
    explicit ZeroPages(std::size_t size)
        : size_(size), data_(mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)) {}
    ~ZeroPages() {
        if (data_ != MAP_FAILED)
            munmap(data_, size_);
    }
    ZeroPages(const ZeroPages&) = delete;
    ZeroPages& operator=(const ZeroPages&) = delete;

    bool ok() const { return data_ != MAP_FAILED; }
    const unsigned char* data() const { return static_cast<const unsigned char*>(data_); }

private:
    std::size_t size_;
    void* data_;
};

// A single piece of 2^29 bytes or more adds its length's top three bits straight to the high
// count word; only one call that long reaches that part of the count.
TEST(Md5LongMessage, OnePieceOfMoreThan2To29BytesCountsExactly) {
    constexpr std::size_t kSize = (std::size_t{1} << 29) + 100;
    const ZeroPages zeros(kSize);
    ASSERT_TRUE(zeros.ok());

    MD5_CTX context;
    MD5Init(&context);
    MD5Update(&context, zeros.data(), 27); // leaves a partial block waiting
    MD5Update(&context, zeros.data(), static_cast<unsigned int>(kSize));

    const std::uint64_t bits = (std::uint64_t{27} + kSize) * 8;
    EXPECT_EQ(context.count[0], static_cast<std::uint32_t>(bits));
    EXPECT_EQ(context.count[1], static_cast<std::uint32_t>(bits >> 32));

    Md5Oracle oracle;
    oracle.Add(zeros.data(), 27);
    oracle.Add(zeros.data(), kSize);
    unsigned char digest[16];
    MD5Final(digest, &context);
    EXPECT_EQ(ToHex(digest), oracle.Hex());
}

} // namespace
} // namespace korvane_test
