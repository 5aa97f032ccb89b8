// Digests one file with the main window's DigestFile, the way a batch calls it, and prints the
// digest text, the seconds the call took and the CPU seconds the process spent in it. The window is
// shown (offscreen unless a display is chosen) so the gauge really paints, as it does for the user.
//   bench_digest_file FILE
#include "FrmMain_Unit1.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    const char* const path = argv[1];
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    TApplication application(argc, argv);
    Application->CreateForm(MainForm);
    MainForm->Show();
    Application->ProcessMessages();

    const double cpuStart = ProcessCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    const int result = MainForm->DigestFile(path);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    const double cpu = ProcessCpuSeconds() - cpuStart;
    if (result != 0) {
        std::fprintf(stderr, "%s: not digested\n", path);
        return 1;
    }
    std::printf("%s %.6f %.6f\n", MainForm->DigestText(), took.count(), cpu);
    return 0;
}
