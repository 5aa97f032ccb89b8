// A process that takes the single-instance lock named by argv[1] and says what it got, so the
// lock is tested between real processes. It prints "<GetLastError()> <handle not null>".
// With "hold" it then keeps running: each "release" line on stdin calls ReleaseMutex and
// prints "<result> <GetLastError()>"; it ends at end of input without releasing anything,
// so the kernel drops the lock as it would for a copy of the program.
#include "Windows.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s NAME [hold]\n", argv[0]);
        return 2;
    }
    HANDLE handle = CreateMutexA(nullptr, TRUE, argv[1]);
    std::printf("%u %d\n", static_cast<unsigned>(GetLastError()), handle != nullptr ? 1 : 0);
    std::fflush(stdout);
    if (argc < 3 || std::strcmp(argv[2], "hold") != 0)
        return 0;
    char line[64];
    while (std::fgets(line, sizeof line, stdin) != nullptr) {
        if (std::string(line) == "release\n") {
            const BOOL released = ReleaseMutex(handle);
            std::printf("%d %u\n", released, static_cast<unsigned>(GetLastError()));
            std::fflush(stdout);
        }
    }
    return 0;
}
