#include "Fd.h"

#include <cerrno>
#include <unistd.h>

namespace os {

namespace {

// Closing never changes errno, so a function may return the error of its last call with its
// descriptors gone.
void Close(int fd) {
    const int error = errno;
    ::close(fd);
    errno = error;
}

} // namespace

TFd& TFd::operator=(TFd&& other) noexcept {
    if (this != &other) {
        if (FFd >= 0)
            Close(FFd);
        FFd = other.Release();
    }
    return *this;
}

TFd::~TFd() {
    if (FFd >= 0)
        Close(FFd);
}

int TFd::Release() {
    const int fd = FFd;
    FFd = -1;
    return fd;
}

} // namespace os
