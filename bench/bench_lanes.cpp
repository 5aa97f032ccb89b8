// The lane manager against the scalar engine over the same files held in memory, on one
// thread: what the lanes gain once reading costs nothing, and whether a large file among small
// ones keeps that gain (the hand-over to the scalar engine, the largest files first). Each
// case runs both in turn, five times, and compares the medians of the thread's CPU time.
//   bench_lanes
#include "BenchFiles.h"
#include "LaneManager.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The readers hand over 32 KiB at a time.
constexpr std::size_t Chunk = 32768;

class SpanInput : public digestcore::LaneInput {
public:
    SpanInput(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}
    long long ExpectedSize() const override { return static_cast<long long>(size_); }
    Chunk Next() override {
        Chunk chunk;
        if (at_ < size_) {
            chunk.state = Chunk::State::Data;
            chunk.data = data_ + at_;
            chunk.size = std::min(::Chunk, size_ - at_);
            at_ += chunk.size;
        }
        return chunk;
    }

private:
    const unsigned char* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

struct Case {
    std::string name;
    std::vector<std::size_t> sizes;
};

std::vector<Case> Cases() {
    std::vector<Case> cases;
    cases.push_back({"400 x 64 KiB", std::vector<std::size_t>(400, 65536)});
    cases.push_back({"10,000 x 4 KiB", std::vector<std::size_t>(10000, 4096)});
    Case huge{"64 MiB first, 400 x 64 KiB", std::vector<std::size_t>(400, 65536)};
    huge.sizes.insert(huge.sizes.begin(), std::size_t{64} << 20);
    cases.push_back(huge);
    // 600 sizes from 1 KiB to 4 MiB, evenly on a log scale, in a scrambled order.
    Case spread{"600 from 1 KiB to 4 MiB", {}};
    for (std::size_t i = 0; i < 600; ++i) {
        const std::size_t k = i * 263 % 600;
        spread.sizes.push_back(
            static_cast<std::size_t>(1024.0 * std::pow(4096.0, static_cast<double>(k) / 599.0)));
    }
    cases.push_back(spread);
    return cases;
}

double Scalar(const std::vector<const unsigned char*>& files,
              const std::vector<std::size_t>& sizes) {
    const double start = bench::ThreadCpuMs();
    unsigned char digest[16];
    for (std::size_t i = 0; i < files.size(); ++i) {
        MD5_CTX context;
        MD5Init(&context);
        for (std::size_t at = 0; at < sizes[i]; at += Chunk)
            MD5Update(&context, files[i] + at,
                      static_cast<unsigned int>(std::min(Chunk, sizes[i] - at)));
        MD5Final(digest, &context);
    }
    return bench::ThreadCpuMs() - start;
}

double Lanes(const std::vector<const unsigned char*>& files, const std::vector<std::size_t>& sizes,
             std::size_t& handedOver) {
    std::vector<SpanInput> inputs;
    for (std::size_t i = 0; i < files.size(); ++i)
        inputs.emplace_back(files[i], sizes[i]);
    std::vector<digestcore::LaneInput*> list;
    for (SpanInput& input : inputs)
        list.push_back(&input);
    const double start = bench::ThreadCpuMs();
    digestcore::LaneManager manager;
    handedOver = manager.Run(list, [](std::size_t, const digestcore::LaneOutcome&) {}).handedOver;
    return bench::ThreadCpuMs() - start;
}

} // namespace

int main() {
    // Files are slices of one buffer, each at its own offset.
    const std::vector<unsigned char> buffer =
        bench::RandomBuffer((std::size_t{64} << 20) + (std::size_t{8} << 20));
    std::printf("kernel %s\n", LaneKernelName(BestLaneKernel()));
    std::printf("%-28s %12s %12s %8s %12s\n", "files", "scalar ms", "lanes ms", "ratio",
                "handed over");
    for (const Case& c : Cases()) {
        std::vector<const unsigned char*> files;
        std::size_t offset = 0;
        for (const std::size_t size : c.sizes) {
            offset = (offset + 4099 * 64) % (buffer.size() - size);
            files.push_back(buffer.data() + offset);
        }
        std::vector<double> scalar, lanes;
        std::size_t handedOver = 0;
        for (int run = 0; run < 5; ++run) {
            scalar.push_back(Scalar(files, c.sizes));
            lanes.push_back(Lanes(files, c.sizes, handedOver));
        }
        const double s = bench::Median(scalar), l = bench::Median(lanes);
        std::printf("%-28s %12.1f %12.1f %8.3f %12zu\n", c.name.c_str(), s, l, l / s, handedOver);
    }
    return 0;
}
