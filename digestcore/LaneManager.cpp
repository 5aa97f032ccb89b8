#include "LaneManager.h"

#include "DigestCore.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <numeric>

namespace digestcore {

namespace {

constexpr std::size_t Block = KeyLanes::BlockSize;

void UpdateAll(MD5_CTX& context, const unsigned char* data, std::size_t size) {
    while (size > 0) {
        const std::size_t now = std::min<std::size_t>(size, UINT_MAX);
        MD5Update(&context, data, static_cast<unsigned int>(now));
        data += now;
        size -= now;
    }
}

} // namespace

LaneInput::Chunk HeldInput::Next() {
    Chunk chunk;
    if (!FHanded && FSize > 0) {
        chunk.state = Chunk::State::Data;
        chunk.data = FData;
        chunk.size = FSize;
    }
    FHanded = true;
    return chunk;
}

// One lane's file. While Reading, `carry` gathers the bytes of a block that straddles two
// chunks; Ready leaves either a full carry or at least one whole block at `at`.
struct LaneManager::Lane {
    enum class Phase : unsigned char { Idle, Reading, Padded };
    Phase phase = Phase::Idle;
    std::size_t input = 0;
    const unsigned char* at = nullptr; // the rest of the current chunk
    std::size_t left = 0;
    unsigned char carry[Block];
    std::size_t carried = 0;
    unsigned char finals[2 * Block]; // the padded last blocks, once the file has ended
    std::size_t finalsDone = 0;
    std::size_t finalsLeft = 0;
};

LaneManager::LaneManager(LaneKernel kernel, unsigned handOverAt)
    : lanes_(kernel), handOverAt_(handOverAt) {}

LaneRunSummary LaneManager::Run(const std::vector<LaneInput*>& inputs, const Done& done,
                                const Keep* keep) {
    inputs_ = &inputs;
    done_ = &done;
    summary_ = LaneRunSummary{};
    summary_.files = inputs.size();

    // Largest first; equal sizes keep the caller's order.
    std::vector<std::size_t> order(inputs.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&inputs](std::size_t a, std::size_t b) {
        return inputs[a]->ExpectedSize() > inputs[b]->ExpectedSize();
    });

    std::vector<Lane> lanes(lanes_.Lanes());
    std::size_t next = 0;
    for (;;) {
        for (unsigned i = 0; i < lanes.size(); ++i)
            while (lanes[i].phase == Lane::Phase::Idle && next < order.size())
                Take(lanes[i], i, order[next++]);

        const auto reading =
            static_cast<unsigned>(std::count_if(lanes.begin(), lanes.end(), [](const Lane& lane) {
                return lane.phase == Lane::Phase::Reading;
            }));
        if (next == order.size() && keep && reading <= lanes.size() / 4)
            for (unsigned i = 0; i < lanes.size(); ++i)
                if (lanes[i].phase == Lane::Phase::Reading)
                    KeepLane(lanes[i], i, *keep);
        if (next == order.size() && reading <= handOverAt_)
            for (unsigned i = 0; i < lanes.size(); ++i)
                if (lanes[i].phase == Lane::Phase::Reading)
                    FinishScalar(lanes[i], i);

        // Every busy lane runs for the fewest blocks any of them has at hand, so no lane idles
        // in the round.
        std::size_t round = 0;
        for (const Lane& lane : lanes)
            if (lane.phase != Lane::Phase::Idle) {
                const std::size_t offer = Offer(lane);
                round = round == 0 ? offer : std::min(round, offer);
            }
        if (round == 0) {
            if (next == order.size())
                break;
            continue;
        }

        const unsigned char* data[KeyLanes::MaxLanes] = {};
        std::size_t blocks[KeyLanes::MaxLanes] = {};
        for (unsigned i = 0; i < lanes.size(); ++i) {
            const Lane& lane = lanes[i];
            if (lane.phase == Lane::Phase::Idle)
                continue;
            blocks[i] = round;
            if (lane.phase == Lane::Phase::Padded)
                data[i] = lane.finals + lane.finalsDone * Block;
            else
                data[i] = lane.carried == Block ? lane.carry : lane.at;
        }
        lanes_.Update(data, blocks);
        for (unsigned i = 0; i < lanes.size(); ++i)
            if (blocks[i] > 0)
                Advance(lanes[i], i, blocks[i]);
    }

    inputs_ = nullptr;
    done_ = nullptr;
    return summary_;
}

void LaneManager::Take(Lane& lane, unsigned index, std::size_t input) {
    lane = Lane{};
    lane.phase = Lane::Phase::Reading;
    lane.input = input;
    const MD5_CTX* begun = (*inputs_)[input]->Begun();
    if (!begun) {
        lanes_.Init(index);
    } else if (!lanes_.Load(index, *begun)) {
        // Bytes of an unfinished block: not a state the lanes can go on from.
        Report(lane, false, nullptr);
        return;
    }
    Ready(lane, index);
}

// Pulls chunks until the lane has a whole block to offer, or ends the lane's file: padded on
// its end, reported on a failed read.
void LaneManager::Ready(Lane& lane, unsigned index) {
    LaneInput& input = *(*inputs_)[lane.input];
    for (;;) {
        if (lane.carried == Block || (lane.carried == 0 && lane.left >= Block))
            return;
        if (lane.left > 0) {
            const std::size_t take = std::min(Block - lane.carried, lane.left);
            std::memcpy(lane.carry + lane.carried, lane.at, take);
            lane.carried += take;
            lane.at += take;
            lane.left -= take;
            continue;
        }
        const LaneInput::Chunk chunk = input.Next();
        switch (chunk.state) {
        case LaneInput::Chunk::State::Data:
            lane.at = chunk.data;
            lane.left = chunk.size;
            break;
        case LaneInput::Chunk::State::End:
            lane.finalsLeft = lanes_.Pad(index, lane.carry, lane.carried, lane.finals);
            lane.finalsDone = 0;
            lane.carried = 0;
            lane.phase = Lane::Phase::Padded;
            return;
        case LaneInput::Chunk::State::Failed:
            Report(lane, false, nullptr);
            return;
        }
    }
}

std::size_t LaneManager::Offer(const Lane& lane) const {
    switch (lane.phase) {
    case Lane::Phase::Padded:
        return lane.finalsLeft;
    case Lane::Phase::Reading:
        return lane.carried == Block ? 1 : lane.left / Block;
    case Lane::Phase::Idle:
        break;
    }
    return 0;
}

void LaneManager::Advance(Lane& lane, unsigned index, std::size_t blocks) {
    if (lane.phase == Lane::Phase::Padded) {
        lane.finalsDone += blocks;
        lane.finalsLeft -= blocks;
        if (lane.finalsLeft == 0) {
            unsigned char digest[16];
            lanes_.Digest(index, digest);
            Report(lane, true, digest);
        }
        return;
    }
    if (lane.carried == Block) {
        lane.carried = 0;
    } else {
        lane.at += blocks * Block;
        lane.left -= blocks * Block;
    }
    Ready(lane, index);
}

// The lane's file goes on in the scalar engine from the lane's state: the blocks the lane has
// compressed are not read again.
void LaneManager::FinishScalar(Lane& lane, unsigned index) {
    ++summary_.handedOver;
    MD5_CTX context;
    lanes_.Store(index, &context);
    UpdateAll(context, lane.carry, lane.carried);
    UpdateAll(context, lane.at, lane.left);
    LaneInput& input = *(*inputs_)[lane.input];
    for (;;) {
        const LaneInput::Chunk chunk = input.Next();
        if (chunk.state == LaneInput::Chunk::State::Data) {
            UpdateAll(context, chunk.data, chunk.size);
            continue;
        }
        if (chunk.state == LaneInput::Chunk::State::Failed) {
            Report(lane, false, nullptr);
            return;
        }
        unsigned char digest[16];
        MD5Final(digest, &context);
        Report(lane, true, digest);
        return;
    }
}

// A lane stands at a block's edge between two rounds unless it gathers a block across two
// chunks: only then is its state a scalar record. A lane not kept runs on.
void LaneManager::KeepLane(Lane& lane, unsigned index, const Keep& keep) {
    if (lane.carried != 0)
        return;
    MD5_CTX state;
    lanes_.Store(index, &state);
    if (!keep(lane.input, state, lane.at, lane.left))
        return;
    ++summary_.kept;
    lane = Lane{};
}

void LaneManager::Report(Lane& lane, bool complete, const unsigned char digest[16]) {
    LaneOutcome outcome;
    outcome.complete = complete;
    if (complete)
        DigestToHex(digest, outcome.hex);
    const std::size_t input = lane.input;
    lane = Lane{};
    (*done_)(input, outcome);
}

} // namespace digestcore
