// What the batch benchmarks share: a folder of files made once and kept between runs, and
// clocks.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace bench {

inline double NowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// `count` files of `size` bytes each under `folder`, made unless they are there already; their
// paths in order.
inline std::vector<std::string> MakeFiles(const std::string& folder, int count, size_t size) {
    std::filesystem::create_directories(folder);
    std::vector<std::string> paths;
    std::vector<unsigned char> data(size);
    unsigned x = 0x9e3779b9u;
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/f%05d.bin", i);
        paths.push_back(folder + name);
        struct stat st {};
        if (::stat(paths.back().c_str(), &st) == 0 && static_cast<size_t>(st.st_size) == size)
            continue;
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
