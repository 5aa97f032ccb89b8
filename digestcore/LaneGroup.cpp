#include "LaneGroup.h"

#include <algorithm>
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
    const bool grow = Count() == 0 && FShort && FCapacity < MostRoom;
    if (!grow && FCapacity - FUsed >= need)
        return {FRoom + FUsed, FCapacity - FUsed};
    if (Count() > 0) {
        FShort = FShort || Count() < Lanes();
        return {};
    }
    // Room for a file like this one in every lane at once, or twice the room that fell short.
    std::size_t grown = std::max({need * Lanes(), FirstRoom, FShort ? 2 * FCapacity : 0});
    grown = std::min((grown + HugePage - 1) / HugePage * HugePage, MostRoom);
    FShort = false;
    if (grown < need)
        return {};
    // The old room goes first, so that the two are never held at once.
    Release();
    void* room = ::mmap(nullptr, grown, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (room == MAP_FAILED)
        return {};
    ::madvise(room, grown, MADV_HUGEPAGE);
    FRoom = static_cast<unsigned char*>(room);
    FCapacity = grown;
    return {FRoom, FCapacity};
}

void LaneGroup::Hold(std::size_t bytes, long long size) {
    FFiles.emplace_back(FRoom + FUsed, bytes, size);
    FUsed += bytes;
}

void LaneGroup::Run(const LaneManager::Done& done) {
    FInputs.clear();
    for (HeldInput& file : FFiles)
        FInputs.push_back(&file);
    // Emptied however Run is left: an exception from `done` leaves no file behind.
    struct Empty {
        LaneGroup& group;
        ~Empty() {
            group.FFiles.clear();
            group.FInputs.clear();
            group.FUsed = 0;
        }
    } empty{*this};
    FManager.Run(FInputs, done);
}

void LaneGroup::Release() {
    if (FRoom)
        ::munmap(FRoom, FCapacity);
    FRoom = nullptr;
    FCapacity = 0;
    FUsed = 0;
    FShort = false;
}

} // namespace digestcore
