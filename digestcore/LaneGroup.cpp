#include "LaneGroup.h"

#include <algorithm>
#include <new>

namespace digestcore {

namespace {

// The room a reader starts with: enough for a group of small files.
constexpr std::size_t FirstRoom = 1u << 20;

} // namespace

LaneGroup::LaneGroup(LaneKernel kernel) : FManager(kernel) {
    FFiles.reserve(2 * Lanes());
    FInputs.reserve(2 * Lanes());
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
        return {FRoom.get() + FUsed, FCapacity - FUsed};
    if (Count() > 0) {
        FShort = FShort || Count() < Lanes();
        return {};
    }
    std::size_t grown = std::max(need, FCapacity == 0 ? FirstRoom : FCapacity);
    if (FShort)
        grown = std::max(grown, 2 * FCapacity);
    grown = std::min(grown, MostRoom);
    FShort = false;
    if (grown < need)
        return {};
    // The old room goes first, so that the two are never held at once.
    FRoom.reset();
    FCapacity = 0;
    FRoom.reset(new (std::nothrow) unsigned char[grown]);
    if (!FRoom)
        return {};
    FCapacity = grown;
    return {FRoom.get(), FCapacity};
}

void LaneGroup::Hold(std::size_t bytes, long long size) {
    FFiles.emplace_back(FRoom.get() + FUsed, bytes, size);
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
    FRoom.reset();
    FCapacity = 0;
    FUsed = 0;
    FShort = false;
}

} // namespace digestcore
