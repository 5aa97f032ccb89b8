// MD5Update against OpenSSL's MD5 over the same buffers in the same run, and the multi-buffer
// kernels, each lane a buffer of its own, against the same OpenSSL rate on one core.
// run_md5_bench.sh turns the rates per size into ratios.
#include "BenchFiles.h"
#include "Key.h"
#include "KeyLanes.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

void BM_Korvane(benchmark::State& state) {
    const auto data = bench::RandomBuffer(static_cast<std::size_t>(state.range(0)));
    unsigned char digest[16];
    for (auto _ : state) {
        MD5_CTX context;
        MD5Init(&context);
        MD5Update(&context, data.data(), static_cast<unsigned int>(data.size()));
        MD5Final(digest, &context);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void BM_OpenSSL(benchmark::State& state) {
    const auto data = bench::RandomBuffer(static_cast<std::size_t>(state.range(0)));
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                          &EVP_MD_CTX_free);
    EVP_MD* md5 = EVP_MD_fetch(nullptr, "MD5", nullptr);
    if (!context || md5 == nullptr) {
        EVP_MD_free(md5);
        state.SkipWithError("OpenSSL offers no MD5");
        return;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLen = 0;
    for (auto _ : state) {
        EVP_DigestInit_ex(context.get(), md5, nullptr);
        EVP_DigestUpdate(context.get(), data.data(), data.size());
        EVP_DigestFinal_ex(context.get(), digest, &digestLen);
        benchmark::DoNotOptimize(digest);
    }
    EVP_MD_free(md5);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

// Every lane hashes a whole buffer of its own per iteration, from the first block to the digest,
// as the scalar runs do; the rate counts the bytes of all lanes.
void BM_Lanes(benchmark::State& state, LaneKernel kernel) {
    KeyLanes lanes(kernel);
    if (lanes.Kernel() != kernel) {
        state.SkipWithError("this machine does not run the kernel");
        return;
    }
    const auto size = static_cast<std::size_t>(state.range(0));
    std::vector<std::vector<unsigned char>> inputs;
    const unsigned char* data[KeyLanes::MaxLanes] = {};
    std::size_t blocks[KeyLanes::MaxLanes] = {};
    unsigned char finals[KeyLanes::MaxLanes][2 * KeyLanes::BlockSize];
    const unsigned char* finalData[KeyLanes::MaxLanes] = {};
    std::size_t finalBlocks[KeyLanes::MaxLanes] = {};
    for (unsigned lane = 0; lane < lanes.Lanes(); ++lane) {
        inputs.push_back(bench::RandomBuffer(size, 0x9e3779b9u + lane));
        data[lane] = inputs.back().data();
        blocks[lane] = size / KeyLanes::BlockSize;
        finalData[lane] = finals[lane];
    }
    const std::size_t tail = size % KeyLanes::BlockSize;
    unsigned char digest[16];
    for (auto _ : state) {
        for (unsigned lane = 0; lane < lanes.Lanes(); ++lane)
            lanes.Init(lane);
        lanes.Update(data, blocks);
        for (unsigned lane = 0; lane < lanes.Lanes(); ++lane)
            finalBlocks[lane] = lanes.Pad(lane, data[lane] + size - tail, tail, finals[lane]);
        lanes.Update(finalData, finalBlocks);
        for (unsigned lane = 0; lane < lanes.Lanes(); ++lane) {
            lanes.Digest(lane, digest);
            benchmark::DoNotOptimize(digest);
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0) *
                            lanes.Lanes());
}

} // namespace

// Large buffers only: the file routine feeds 4 KiB and 32 KiB chunks, and the per-message set-up
// of the two libraries is not what is compared. The two run in turn for each size, so a change
// in the machine's speed during the run falls on both alike.
int main(int argc, char** argv) {
    for (const std::int64_t size : {4 << 10, 64 << 10, 1 << 20, 16 << 20}) {
        benchmark::RegisterBenchmark("MD5/Korvane", BM_Korvane)->Arg(size);
        benchmark::RegisterBenchmark("MD5/OpenSSL", BM_OpenSSL)->Arg(size);
        // Many buffers of 16 MiB at once would measure the memory more than the kernels.
        if (size > (1 << 20))
            continue;
        for (const LaneKernel kernel :
             {LaneKernel::Avx2, LaneKernel::Avx512, LaneKernel::Avx512x2, LaneKernel::Scalar}) {
            const std::string name = std::string("MD5/Lanes-") + LaneKernelName(kernel);
            benchmark::RegisterBenchmark(name.c_str(), BM_Lanes, kernel)->Arg(size);
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
