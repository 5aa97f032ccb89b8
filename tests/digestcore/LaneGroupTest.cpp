// A lane group over bytes copied into its room as a reader reads them: every file's digest
// against the oracle, the room growing under files already held, a group full at a whole set
// of lanes, and files kept from one run to the next, never twice without new files.
#include "LaneGroup.h"
#include "Files.h"
#include "Md5Oracle.h"
#include "TestedKernels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using digestcore::LaneGroup;
using digestcore::LaneOutcome;

// Files held in a group in turn, with their digests as the oracle gives them.
class Holder {
public:
    explicit Holder(LaneGroup& group) : FGroup(group) {}

    // False when the group has no room for it.
    bool Hold(std::size_t size) {
        const std::string bytes = RandomBytes(size, static_cast<std::uint32_t>(FPlaces.size() + 3));
        const std::span<unsigned char> room = FGroup.Room(static_cast<long long>(size));
        if (room.empty())
            return false;
        EXPECT_GT(room.size(), size);
        std::memcpy(room.data(), bytes.data(), size);
        FGroup.Hold(size, static_cast<long long>(size));
        FPlaces.push_back(FExpected.size());
        FExpected.push_back(OracleMd5(bytes));
        return true;
    }

    // Runs the group; the files kept stay in `FPlaces`, first, as the group keeps them.
    void Run(bool keepSome) {
        std::vector<bool> kept(FPlaces.size(), false);
        const std::function<void(std::size_t)> keep = [&](std::size_t index) {
            EXPECT_FALSE(kept.at(index));
            kept[index] = true;
        };
        FGroup.Run(
            [&](std::size_t index, const LaneOutcome& outcome) {
                EXPECT_TRUE(outcome.complete);
                const std::size_t file = FPlaces.at(index);
                EXPECT_TRUE(FDigests.emplace(file, outcome.hex).second) << "file " << file;
            },
            keepSome ? &keep : nullptr);
        std::vector<std::size_t> stay;
        for (std::size_t i = 0; i < FPlaces.size(); ++i)
            if (kept[i])
                stay.push_back(FPlaces[i]);
        FPlaces = stay;
        EXPECT_EQ(FGroup.Count(), FPlaces.size());
    }

    // The numbers of the files kept, in the group's order.
    const std::vector<std::size_t>& Kept() const { return FPlaces; }

    void ExpectEveryDigest() const {
        ASSERT_EQ(FDigests.size(), FExpected.size());
        for (std::size_t i = 0; i < FExpected.size(); ++i)
            EXPECT_EQ(FDigests.at(i), FExpected[i]) << "file " << i;
    }

private:
    LaneGroup& FGroup;
    std::vector<std::size_t> FPlaces; // each held file's number, in the group's order
    std::vector<std::string> FExpected;
    std::map<std::size_t, std::string> FDigests;
};

// Small files first leave a small room; a large one then makes it grow under them.
TEST(LaneGroup, DigestsItsFilesAfterTheRoomGrewUnderThem) {
    for (const LaneKernel kernel : TestedKernels()) {
        SCOPED_TRACE(LaneKernelName(kernel));
        LaneGroup group(kernel);
        Holder holder(group);
        // Fewer files than lanes (eight at the least), so that the room grows.
        for (const std::size_t size : {0u, 1u, 63u, 64u, 65u, 4096u})
            ASSERT_TRUE(holder.Hold(size));
        ASSERT_TRUE(holder.Hold(3u << 20)) << "the room did not grow";
        ASSERT_TRUE(holder.Hold(100000));
        holder.Run(false);
        EXPECT_EQ(group.Count(), 0u);
        holder.ExpectEveryDigest();
    }
}

// Files of one size fill a group to a whole number of files per lane.
TEST(LaneGroup, FullAtAWholeSetOfLanesOfEqualFiles) {
    for (const LaneKernel kernel : TestedKernels()) {
        SCOPED_TRACE(LaneKernelName(kernel));
        LaneGroup group(kernel);
        Holder holder(group);
        while (!group.Full())
            ASSERT_TRUE(holder.Hold(1u << 20)) << "no room after " << group.Count() << " files";
        EXPECT_EQ(group.Count() % group.Lanes(), 0u) << group.Count() << " files";
        holder.Run(false);
        holder.ExpectEveryDigest();
    }
}

// Long files among short ones are kept for the next run, their bytes moved to the front of the
// room; a run that holds only kept files ends them all.
TEST(LaneGroup, KeepsLongFilesForTheNextRunButNeverTwiceAlone) {
    for (const LaneKernel kernel : TestedKernels()) {
        SCOPED_TRACE(LaneKernelName(kernel));
        LaneGroup group(kernel);
        Holder holder(group);
        for (std::size_t i = 0; i < group.Lanes() + 4; ++i)
            ASSERT_TRUE(holder.Hold(i < 2 ? 300000 + i : 1000));
        holder.Run(true);
        // The two long files, and maybe short ones still running beside them.
        ASSERT_GE(holder.Kept().size(), 2u);
        EXPECT_LE(holder.Kept().size(), group.Lanes() / 4);
        EXPECT_EQ(holder.Kept()[0], 0u);
        EXPECT_EQ(holder.Kept()[1], 1u);
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(holder.Hold(2000));
        holder.Run(true);
        holder.Run(true);
        EXPECT_TRUE(holder.Kept().empty()) << "kept again with no new file";
        holder.ExpectEveryDigest();
    }
}

} // namespace
