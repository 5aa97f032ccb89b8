// Files read whole into memory by one reader and digested together in the lanes of the
// multi-buffer engine, on that reader's thread. The room they are read into is one block of
// memory, kept from group to group while a batch runs (each fresh page costs a fault, about as
// much as hashing it), grown as the files ask, and given back when the reader goes idle.
#pragma once

#include "LaneManager.h"

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

namespace digestcore {

// A file larger than this is read by the scalar engine: held whole, it would take a good part
// of the room alone.
constexpr long long LaneFileLimit = 8LL << 20;

class LaneGroup {
public:
    // The most the room grows to.
    static constexpr std::size_t MostRoom = 40u << 20;

    // Makes no room yet; throws only when the lists of a group cannot be had.
    explicit LaneGroup(LaneKernel kernel);
    ~LaneGroup();
    LaneGroup(const LaneGroup&) = delete;
    LaneGroup& operator=(const LaneGroup&) = delete;

    unsigned Lanes() const { return FManager.Lanes(); }
    std::size_t Count() const { return FFiles.size(); }
    // No further file should join: the group holds two files per lane, or a whole number of
    // files per lane and the room would not hold as many again of their size, so that files
    // of one size do not leave a few lanes running on alone.
    bool Full() const;

    // Where the next file, measured at `size` bytes, is to be read: all the room left, at least
    // size + 1 bytes, so that the read sees the end. While fewer files than lanes are held, the
    // room grows for files like this one in the lanes left. Empty when there is no such room:
    // with files held, Run them first; with none, the room could not grow (memory is short) and
    // the file is for the scalar engine.
    std::span<unsigned char> Room(long long size);
    // The file just read into Room() holds `bytes` bytes; it was measured at `size`.
    void Hold(std::size_t bytes, long long size);

    // Digests the files held; `done` is called once per file, with its place in the order of
    // Hold, in the order they end. With `kept`, more files are to come: files still running
    // long when few lanes are left busy are kept instead, with their state and the bytes not
    // hashed yet, as the first files of the next group, in their order; `kept` is told their
    // places as they are kept, and they have no `done`. Files only kept from the last run are
    // never kept again, so every run ends at least one file. Otherwise the group is empty
    // afterwards, its room kept.
    void Run(const LaneManager::Done& done, const std::function<void(std::size_t)>* kept);
    // Gives the room back; only while no file is held.
    void Release();

private:
    void Grow(std::size_t wanted);

    LaneManager FManager;
    unsigned char* FRoom = nullptr; // mapped, FCapacity bytes
    std::size_t FCapacity = 0;
    std::size_t FUsed = 0;
    std::vector<HeldInput> FFiles;
    std::vector<LaneInput*> FInputs;
    // The first files of FFiles, kept from the last run.
    std::size_t FKeptFiles = 0;
    struct Kept {
        std::size_t index;
        MD5_CTX state;
        const unsigned char* rest;
        std::size_t size;
        long long expected;
    };
    std::vector<Kept> FKept;
};

} // namespace digestcore
