// What the batch benchmarks share: a folder of files made once and kept between runs, and
// clocks.
#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <utility>
#include <vector>

namespace bench {

// Bytes that look random and are the same in every run (xorshift from `seed`), so no two runs
// hash different input.
inline std::vector<unsigned char> RandomBuffer(std::size_t size, std::uint32_t seed = 0x9e3779b9u) {
    std::vector<unsigned char> data(size);
    std::uint32_t x = seed;
    for (auto& byte : data) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        byte = static_cast<unsigned char>(x);
    }
    return data;
}

inline double NowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Wall and CPU milliseconds of one run. The CPU time (user + system) suffers less when other
// work shares the machine; the X server's share of the window's paints is not in it.
// `thread` is the CPU time of the calling thread alone (the window's, where a window ran).
struct Took {
    double wall = 0, cpu = 0, thread = 0;
};

inline double CpuMs(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

inline double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The median of one of the runs' clocks: `&Took::wall`, `&Took::cpu` or `&Took::thread`.
inline double Median(const std::vector<Took>& runs, double Took::*clock) {
    std::vector<double> v;
    for (const Took& t : runs)
        v.push_back(t.*clock);
    return Median(std::move(v));
}

inline double ProcessCpuMs() {
    return CpuMs(CLOCK_PROCESS_CPUTIME_ID);
}

inline double ThreadCpuMs() {
    return CpuMs(CLOCK_THREAD_CPUTIME_ID);
}

// A coreutils tool (md5sum, sha256sum...) with `args` (its name first, null last) in `folder`
// (empty: here), its output thrown away; false in `passed` when it did not end with 0.
inline Took RunTool(char* const* args, const std::string& folder, bool& passed) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    const double start = NowMs();
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args, environ) != 0) {
        std::perror(args[0]);
        std::exit(1);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const double took = NowMs() - start;
    posix_spawn_file_actions_destroy(&actions);
    passed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    const auto ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
    };
    return {took, ms(usage.ru_utime) + ms(usage.ru_stime)};
}

// `count` files of `size` bytes each under `folder`, made unless they are there already; their
// paths in order.
// Files of the given sizes, f00000.bin on, under `folder`; one of the right size already there
// is kept.
inline std::vector<std::string> MakeSizedFiles(const std::string& folder,
                                               const std::vector<std::size_t>& sizes) {
    std::filesystem::create_directories(folder);
    std::vector<std::string> paths;
    std::vector<unsigned char> data;
    unsigned x = 0x9e3779b9u;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const std::size_t size = sizes[i];
        char name[32];
        std::snprintf(name, sizeof name, "/f%05zu.bin", i);
        paths.push_back(folder + name);
        struct stat st {};
        if (::stat(paths.back().c_str(), &st) == 0 && static_cast<size_t>(st.st_size) == size)
            continue;
        data.resize(size);
        for (auto& byte : data) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            byte = static_cast<unsigned char>(x);
        }
        FILE* f = std::fopen(paths.back().c_str(), "wb");
        if (!f || std::fwrite(data.data(), 1, size, f) != size) {
            std::perror(paths.back().c_str());
            std::exit(1);
        }
        std::fclose(f);
    }
    return paths;
}

inline std::vector<std::string> MakeFiles(const std::string& folder, int count, size_t size) {
    return MakeSizedFiles(folder, std::vector<std::size_t>(static_cast<std::size_t>(count), size));
}

// `count` files from 1 KiB to 4 MiB, their sizes evenly spaced on a log scale and put in a
// random order (the same every run): a folder as it comes, where large files sit among small.
inline std::vector<std::string> MakeMixedFiles(const std::string& folder, int count) {
    std::vector<std::size_t> sizes;
    for (int i = 0; i < count; ++i)
        sizes.push_back(static_cast<std::size_t>(
            std::exp2(10.0 + 12.0 * i / std::max(count - 1, 1)))); // 2^10 to 2^22 bytes
    unsigned x = 0x2545f491u;
    for (std::size_t i = sizes.size(); i > 1; --i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        std::swap(sizes[i - 1], sizes[x % i]);
    }
    return MakeSizedFiles(folder, sizes);
}

// Resident memory of this process in bytes.
inline long long ResidentBytes() {
    long long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (f) {
        if (std::fscanf(f, "%lld %lld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * 4096;
}

} // namespace bench
