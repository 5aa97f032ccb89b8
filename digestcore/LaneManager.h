// Many files digested on one thread at once, one file per lane of the multi-buffer engine
// (KeyLanes). A lane whose file ends takes the next file at once; the files go into the lanes
// largest first, so that a large file does not start late and run on alone; and when no file
// waits and only a few lanes are still busy, those lanes go on in the scalar engine, carrying
// their running state, since a nearly empty vector round costs as much as a full one.
//
// The manager pulls the files' bytes itself, through LaneInput, and runs on its caller's
// thread: every call into the inputs and every report comes from that thread, inside Run.
#pragma once

#include "KeyLanes.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace digestcore {

// The bytes of one file as its reader hands them over.
class LaneInput {
public:
    struct Chunk {
        enum class State : unsigned char { Data, End, Failed };
        State state = State::End;
        // With Data: bytes of any count above 0, which stay valid until the next call of Next.
        const unsigned char* data = nullptr;
        std::size_t size = 0;
    };

    virtual ~LaneInput() = default;
    // The size the file was measured at; it only orders the files, and may differ from what
    // is read in the end.
    virtual long long ExpectedSize() const = 0;
    // The file's next bytes, the end, or a failed read. Not called again after End or Failed.
    virtual Chunk Next() = 0;
    // A message the lanes or the scalar engine began, whole blocks only, that the lane goes on
    // from; null for a new message.
    virtual const MD5_CTX* Begun() const { return nullptr; }
};

// A file's bytes held whole in memory: one chunk, then the end.
class HeldInput final : public LaneInput {
public:
    HeldInput(const unsigned char* data, std::size_t size, long long expectedSize,
              const MD5_CTX* begun = nullptr)
        : FData(data), FSize(size), FExpected(expectedSize) {
        if (begun)
            FBegun = *begun;
    }
    long long ExpectedSize() const override { return FExpected; }
    Chunk Next() override;
    const MD5_CTX* Begun() const override { return FBegun ? &*FBegun : nullptr; }
    const unsigned char* Data() const { return FData; }
    // The bytes were moved there.
    void MoveTo(const unsigned char* data) { FData = data; }

private:
    const unsigned char* FData;
    std::size_t FSize;
    long long FExpected;
    std::optional<MD5_CTX> FBegun;
    bool FHanded = false;
};

struct LaneOutcome {
    bool complete = false; // false: a read failed, and the file has no digest
    char hex[33]{};
};

struct LaneRunSummary {
    std::size_t files = 0;
    // Files finished by the scalar engine, after the lanes had begun them or without them.
    std::size_t handedOver = 0;
    // Files left unfinished for the caller to go on with (Keep).
    std::size_t kept = 0;
};

class LaneManager {
public:
    // Called once per input, in the order the files end, with the input's index in Run's list.
    using Done = std::function<void(std::size_t index, const LaneOutcome& outcome)>;
    // Offered a file the lanes would leave unfinished: its state so far (whole blocks) and the
    // bytes of its current chunk not hashed yet, valid until the input's next call. True takes
    // it: the input is not called again, and the file has no Done. False leaves it running.
    using Keep = std::function<bool(std::size_t index, const MD5_CTX& state,
                                    const unsigned char* rest, std::size_t size)>;

    // `handOverAt`: when no file waits for a lane and no more than this many lanes are still
    // reading, they finish in the scalar engine; with 1 or more, a batch of one file never
    // enters the lanes. Measured (bench/README.md), one lane of 32 digests about 260 MB/s and
    // one of 8 with AVX2 about 220 MB/s, against some 650 MB/s for the scalar engine: two busy
    // lanes are slower than the scalar engine, three about as fast.
    explicit LaneManager(LaneKernel kernel = BestLaneKernel(), unsigned handOverAt = 2);

    LaneKernel Kernel() const { return lanes_.Kernel(); }
    unsigned Lanes() const { return lanes_.Lanes(); }

    // Digests every input; returns when each has been reported through `done`. A failed read
    // ends only its own file's lane. With `keep`, once no file waits and no more than a quarter
    // of the lanes are still reading, those files are offered to `keep` before the scalar
    // engine, so that a caller with more files to come goes on with them in full lanes.
    LaneRunSummary Run(const std::vector<LaneInput*>& inputs, const Done& done,
                       const Keep* keep = nullptr);

private:
    struct Lane;

    void Take(Lane& lane, unsigned index, std::size_t input);
    void Ready(Lane& lane, unsigned index);
    std::size_t Offer(const Lane& lane) const;
    void Advance(Lane& lane, unsigned index, std::size_t blocks);
    void FinishScalar(Lane& lane, unsigned index);
    void KeepLane(Lane& lane, unsigned index, const Keep& keep);
    void Report(Lane& lane, bool complete, const unsigned char digest[16]);

    KeyLanes lanes_;
    unsigned handOverAt_;
    const std::vector<LaneInput*>* inputs_ = nullptr;
    const Done* done_ = nullptr;
    LaneRunSummary summary_;
};

} // namespace digestcore
