// The lane manager over files held in memory, for every kernel this machine runs: a table of
// batches, each file's digest against md5sum, every file reported once, the files begun
// largest first, and a failed read ending only its own file.
#include "LaneManager.h"
#include "Files.h"
#include "Md5Oracle.h"
#include "TestedKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using digestcore::LaneInput;
using digestcore::LaneManager;
using digestcore::LaneOutcome;

// A file's bytes handed over `chunk` at a time, as a reader would; `failAt` chunks in, the
// read fails instead.
class MemoryInput : public LaneInput {
public:
    MemoryInput(std::string bytes, std::size_t chunk, std::size_t failAt,
                std::vector<std::size_t>* begun, std::size_t index)
        : bytes_(std::move(bytes)), chunk_(chunk), failAt_(failAt), begun_(begun), index_(index) {}

    long long ExpectedSize() const override { return static_cast<long long>(bytes_.size()); }

    Chunk Next() override {
        EXPECT_FALSE(ended_) << "file " << index_ << " read after its end";
        if (handed_ == 0)
            begun_->push_back(index_);
        Chunk result;
        if (handed_ == failAt_) {
            result.state = Chunk::State::Failed;
        } else if (position_ < bytes_.size()) {
            result.state = Chunk::State::Data;
            result.size = std::min(chunk_, bytes_.size() - position_);
            // A copy of its own, wiped on the next call: the manager must not keep the pointer.
            current_.assign(bytes_.begin() + static_cast<std::ptrdiff_t>(position_),
                            bytes_.begin() + static_cast<std::ptrdiff_t>(position_ + result.size));
            std::fill(previous_.begin(), previous_.end(), 0xa5);
            result.data = current_.data();
            position_ += result.size;
        }
        ended_ = result.state != Chunk::State::Data;
        previous_.swap(current_);
        ++handed_;
        return result;
    }

private:
    std::string bytes_;
    std::size_t chunk_;
    std::size_t failAt_;
    std::vector<std::size_t>* begun_;
    std::size_t index_;
    std::size_t position_ = 0;
    std::size_t handed_ = 0;
    bool ended_ = false;
    // Vectors, not strings: a swap keeps each buffer where it is.
    std::vector<unsigned char> current_, previous_;
};

constexpr std::size_t Never = static_cast<std::size_t>(-1);

struct Batch {
    const char* name;
    std::vector<std::size_t> sizes;
    std::size_t chunk;
    std::size_t failing = Never; // the index of a file whose read fails
    std::size_t failAt = Never;  // after this many chunks
    std::size_t leastHandedOver = 0;
};

std::vector<std::size_t> Repeat(std::size_t size, std::size_t count) {
    return std::vector<std::size_t>(count, size);
}

std::vector<std::size_t> HugeAmongSmall(bool hugeFirst) {
    std::vector<std::size_t> sizes = Repeat(4096, 60);
    sizes.insert(hugeFirst ? sizes.begin() : sizes.end(), std::size_t{1} << 20);
    return sizes;
}

// 100 sizes spread from 1 byte to 300 KB, in a scrambled order.
std::vector<std::size_t> Spread() {
    std::vector<std::size_t> sizes;
    for (std::size_t i = 0; i < 100; ++i)
        sizes.push_back(1 + (i * 37 % 100) * (i * 37 % 100) * 30);
    return sizes;
}

std::vector<Batch> Batches() {
    return {
        {"equal sizes", Repeat(4096, 40), 4096},
        {"one huge file listed first", HugeAmongSmall(true), 32768, Never, Never, 1},
        {"one huge file listed last", HugeAmongSmall(false), 32768, Never, Never, 1},
        {"empty files among small ones", {0, 0, 5, 0, 64, 0, 55, 56, 0, 119, 120, 0}, 4096},
        {"only empty files", Repeat(0, 20), 4096},
        {"a file that fails mid-read", Repeat(10000, 20), 1000, 7, 3},
        {"a file that fails at once", Repeat(3000, 20), 4096, 0, 0},
        {"chunks that split blocks", Spread(), 1000},
        {"chunks of a few bytes", {0, 1, 63, 64, 65, 127, 128, 129, 500, 1000}, 7},
        {"a spread of sizes", Spread(), 32768},
        {"a single file", {100000}, 4096, Never, Never, 1},
    };
}

TEST(LaneManager, DigestsEveryBatchOfTheTable) {
    for (const Batch& batch : Batches()) {
        SCOPED_TRACE(batch.name);
        std::vector<std::string> contents, expected;
        for (std::size_t i = 0; i < batch.sizes.size(); ++i) {
            contents.push_back(RandomBytes(batch.sizes[i], static_cast<std::uint32_t>(i + 1)));
            expected.push_back(OracleMd5(contents.back()));
        }

        for (const LaneKernel kernel : TestedKernels()) {
            SCOPED_TRACE(LaneKernelName(kernel));
            std::vector<std::size_t> begun;
            std::vector<MemoryInput> files;
            for (std::size_t i = 0; i < contents.size(); ++i)
                files.emplace_back(contents[i], batch.chunk,
                                   i == batch.failing ? batch.failAt : Never, &begun, i);
            std::vector<LaneInput*> inputs;
            for (MemoryInput& file : files)
                inputs.push_back(&file);

            std::vector<int> reports(files.size(), 0);
            LaneManager manager(kernel);
            ASSERT_EQ(manager.Kernel(), kernel);
            const auto summary =
                manager.Run(inputs, [&](std::size_t index, const LaneOutcome& outcome) {
                    ASSERT_LT(index, files.size());
                    ++reports[index];
                    EXPECT_EQ(outcome.complete, index != batch.failing) << "file " << index;
                    if (outcome.complete) {
                        EXPECT_EQ(outcome.hex, expected[index]) << "file " << index;
                    }
                });

            EXPECT_EQ(reports, std::vector<int>(files.size(), 1));
            EXPECT_EQ(summary.files, files.size());
            EXPECT_GE(summary.handedOver, batch.leastHandedOver);
            // Begun largest first, equal sizes in the order given.
            ASSERT_EQ(begun.size(), files.size());
            for (std::size_t i = 1; i < begun.size(); ++i) {
                const std::size_t a = begun[i - 1], b = begun[i];
                EXPECT_TRUE(batch.sizes[a] > batch.sizes[b] ||
                            (batch.sizes[a] == batch.sizes[b] && a < b))
                    << "file " << b << " begun after file " << a;
            }
        }
    }
}

// Without the hand-over the huge file runs on alone in the lanes; its digest is the same, and
// no file goes to the scalar engine.
TEST(LaneManager, KeepsEveryFileInTheLanesWhenToldNotToHandOver) {
    const std::vector<std::size_t> sizes = HugeAmongSmall(true);
    for (const LaneKernel kernel : TestedKernels()) {
        SCOPED_TRACE(LaneKernelName(kernel));
        std::vector<std::size_t> begun;
        std::vector<std::string> contents;
        std::vector<MemoryInput> files;
        for (std::size_t i = 0; i < sizes.size(); ++i)
            contents.push_back(RandomBytes(sizes[i], static_cast<std::uint32_t>(i + 1)));
        for (std::size_t i = 0; i < sizes.size(); ++i)
            files.emplace_back(contents[i], 32768, Never, &begun, i);
        std::vector<LaneInput*> inputs;
        for (MemoryInput& file : files)
            inputs.push_back(&file);

        std::string hugeHex;
        LaneManager manager(kernel, 0);
        const auto summary =
            manager.Run(inputs, [&](std::size_t index, const LaneOutcome& outcome) {
                if (index == 0)
                    hugeHex = outcome.hex;
            });
        EXPECT_EQ(summary.handedOver, 0u);
        EXPECT_EQ(hugeHex, OracleMd5(contents[0]));
    }
}

// Files kept unfinished go on in a later run from their state and the bytes not hashed yet,
// beside new files, and end with the digest of the whole file; a keep that refuses leaves its
// file running to its end in the same run.
TEST(LaneManager, FilesKeptGoOnInTheNextRunFromTheirState) {
    // Long files among short ones, so that a few lanes stay busy once the short ones end.
    std::vector<std::size_t> sizes = Repeat(640, 40);
    for (const std::size_t size : {200000u, 150001u, 99999u, 64000u})
        sizes.push_back(size);
    std::vector<std::string> contents;
    for (std::size_t i = 0; i < sizes.size(); ++i)
        contents.push_back(RandomBytes(sizes[i], static_cast<std::uint32_t>(i + 7)));
    for (const bool refuse : {false, true}) {
        for (const LaneKernel kernel : TestedKernels()) {
            SCOPED_TRACE(std::string(LaneKernelName(kernel)) + (refuse ? ", refused" : ""));
            std::vector<digestcore::HeldInput> files;
            for (std::size_t i = 0; i < contents.size(); ++i)
                files.emplace_back(reinterpret_cast<const unsigned char*>(contents[i].data()),
                                   contents[i].size(), static_cast<long long>(sizes[i]));
            std::vector<LaneInput*> inputs;
            for (auto& file : files)
                inputs.push_back(&file);
            std::map<std::size_t, std::string> digests;
            struct Kept {
                std::size_t index;
                MD5_CTX state;
                std::string rest;
            };
            std::vector<Kept> kept;
            const LaneManager::Keep keep = [&](std::size_t index, const MD5_CTX& state,
                                               const unsigned char* rest, std::size_t size) {
                if (refuse)
                    return false;
                kept.push_back({index, state, std::string(rest, rest + size)});
                return true;
            };
            LaneManager manager(kernel);
            const auto done = [&](std::size_t index, const LaneOutcome& outcome) {
                EXPECT_TRUE(outcome.complete);
                EXPECT_TRUE(digests.emplace(index, outcome.hex).second) << "file " << index;
            };
            const auto first = manager.Run(inputs, done, &keep);
            EXPECT_EQ(first.kept, kept.size());
            EXPECT_EQ(kept.empty(), refuse);
            // The kept files, behind new files of their own, in a run of their own.
            std::vector<digestcore::HeldInput> second;
            std::vector<std::size_t> places;
            for (const Kept& file : kept) {
                second.emplace_back(reinterpret_cast<const unsigned char*>(file.rest.data()),
                                    file.rest.size(), 0, &file.state);
                places.push_back(file.index);
            }
            const std::string extra = RandomBytes(777, 99);
            second.emplace_back(reinterpret_cast<const unsigned char*>(extra.data()), extra.size(),
                                777);
            places.push_back(sizes.size());
            std::vector<LaneInput*> more;
            for (auto& file : second)
                more.push_back(&file);
            manager.Run(more, [&](std::size_t index, const LaneOutcome& outcome) {
                done(places.at(index), outcome);
            });
            ASSERT_EQ(digests.size(), sizes.size() + 1);
            for (std::size_t i = 0; i < sizes.size(); ++i)
                EXPECT_EQ(digests[i], OracleMd5(contents[i])) << "file " << i;
            EXPECT_EQ(digests[sizes.size()], OracleMd5(extra));
        }
    }
}

} // namespace
