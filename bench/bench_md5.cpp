// MD5Update against OpenSSL's MD5 over the same buffers in the same run. run_md5_bench.sh turns
// the pair of rates per size into a ratio.
#include "Key.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

std::vector<unsigned char> MakeInput(std::size_t size) {
    std::vector<unsigned char> data(size);
    std::uint32_t x = 0x9e3779b9u;
    for (auto& byte : data) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        byte = static_cast<unsigned char>(x);
    }
    return data;
}

void BM_Korvane(benchmark::State& state) {
    const auto data = MakeInput(static_cast<std::size_t>(state.range(0)));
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
    const auto data = MakeInput(static_cast<std::size_t>(state.range(0)));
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

} // namespace

// Large buffers only: the file routine feeds 4 KiB and 32 KiB chunks, and the per-message set-up
// of the two libraries is not what is compared. The two run in turn for each size, so a change
// in the machine's speed during the run falls on both alike.
int main(int argc, char** argv) {
    for (const std::int64_t size : {4 << 10, 64 << 10, 1 << 20, 16 << 20}) {
        benchmark::RegisterBenchmark("MD5/Korvane", BM_Korvane)->Arg(size);
        benchmark::RegisterBenchmark("MD5/OpenSSL", BM_OpenSSL)->Arg(size);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
