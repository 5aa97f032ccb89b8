#include "LaneGroup.h"

#include <algorithm>
#include <cstring>
#include <sys/mman.h>

namespace digestcore {

namespace {

// The room a reader starts with: enough for a group of small files.
constexpr std::size_t FirstRoom = 1u << 20;
// The room is made of whole huge pages: one fault then maps 2 MiB where it would map 4 KiB, and
// a fault costs as much as hashing a few pages.
constexpr std::size_t HugePage = 2u << 20;

} // namespace

LaneGroup::LaneGroup(LaneKernel kernel) : FManager(kernel) {
    FFiles.reserve(2 * Lanes());
    FInputs.reserve(2 * Lanes());
    FKept.reserve(Lanes());
}

LaneGroup::~LaneGroup() {
    Release();
}

bool LaneGroup::Full() const {
    const std::size_t count = Count();
    if (count >= 2 * Lanes())
        return true;
    if (count == 0 || count % Lanes() != 0)
        return false;
    return FUsed + FUsed / count * Lanes() > FCapacity;
}

std::span<unsigned char> LaneGroup::Room(long long size) {
    const std::size_t need = static_cast<std::size_t>(std::max(size, 0LL)) + 1;
    if (FCapacity - FUsed < need && Count() < Lanes())
        Grow(FUsed + need * (Lanes() - Count()));
    if (FCapacity - FUsed < need)
        return {};
    return {FRoom + FUsed, FCapacity - FUsed};
}

// To at least `wanted` bytes, twice the room it was, within MostRoom, in whole huge pages; the
// files held move along. Unchanged when no more can be had.
void LaneGroup::Grow(std::size_t wanted) {
    std::size_t grown = std::max({wanted, FirstRoom, 2 * FCapacity});
    grown = std::min((grown + HugePage - 1) / HugePage * HugePage, MostRoom);
    if (grown <= FCapacity)
        return;
    void* room = ::mmap(nullptr, grown, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (room == MAP_FAILED)
        return;
    ::madvise(room, grown, MADV_HUGEPAGE);
    auto* const to = static_cast<unsigned char*>(room);
    if (FUsed > 0)
        std::memcpy(to, FRoom, FUsed);
    for (HeldInput& file : FFiles)
        file.MoveTo(to + (file.Data() - FRoom));
    if (FRoom)
        ::munmap(FRoom, FCapacity);
    FRoom = to;
    FCapacity = grown;
}

void LaneGroup::Hold(std::size_t bytes, long long size) {
    FFiles.emplace_back(FRoom + FUsed, bytes, size);
    FUsed += bytes;
}

void LaneGroup::Run(const LaneManager::Done& done, const std::function<void(std::size_t)>* kept) {
    FInputs.clear();
    for (HeldInput& file : FFiles)
        FInputs.push_back(&file);
    FKept.clear();
    // Emptied however Run is left, but for the files kept: an exception from `done` leaves no
    // file behind.
    struct Empty {
        LaneGroup& group;
        bool keep = false;
        ~Empty() {
            if (keep)
                return;
            group.FFiles.clear();
            group.FInputs.clear();
            group.FUsed = 0;
            group.FKeptFiles = 0;
        }
    } empty{*this};
    // Kept bytes take room from the next group's files: no more than half of it.
    std::size_t keptBytes = 0;
    const LaneManager::Keep keep = [&](std::size_t index, const MD5_CTX& state,
                                       const unsigned char* rest, std::size_t size) {
        if (keptBytes + size > FCapacity / 2)
            return false;
        keptBytes += size;
        FKept.push_back({index, state, rest, size, FFiles[index].ExpectedSize()});
        (*kept)(index);
        return true;
    };
    FManager.Run(FInputs, done, kept && FFiles.size() > FKeptFiles ? &keep : nullptr);
    if (FKept.empty())
        return;
    // The bytes kept move to the front of the room in the order they were held, which is the
    // order of their places and of their addresses: each moves down, over nothing still to move.
    std::sort(FKept.begin(), FKept.end(),
              [](const Kept& a, const Kept& b) { return a.index < b.index; });
    FUsed = 0;
    for (std::size_t i = 0; i < FKept.size(); ++i) {
        const Kept& file = FKept[i];
        std::memmove(FRoom + FUsed, file.rest, file.size);
        FFiles[i] = HeldInput(FRoom + FUsed, file.size, file.expected, &file.state);
        FUsed += file.size;
    }
    FFiles.erase(FFiles.begin() + static_cast<std::ptrdiff_t>(FKept.size()), FFiles.end());
    FInputs.clear();
    FKeptFiles = FFiles.size();
    empty.keep = true;
}

void LaneGroup::Release() {
    if (FRoom)
        ::munmap(FRoom, FCapacity);
    FRoom = nullptr;
    FCapacity = 0;
    FUsed = 0;
}

} // namespace digestcore
