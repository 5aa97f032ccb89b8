// Holds a new pseudo-terminal open, prints the name of its far end and waits until it is
// killed, which hangs the terminal up: a process that took that terminal as its controlling
// one then gets SIGHUP.
#include <cstdio>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

int main() {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
        return 1;
    const char* name = ::ptsname(master);
    if (name == nullptr)
        return 1;
    std::printf("%s\n", name);
    std::fflush(stdout);
    for (;;)
        ::pause();
}
