#include "LocalSocket.h"

#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>

namespace os {

bool LocalAddress(const std::string& path, sockaddr_un& address) {
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

TFd ListenLocal(const std::string& path, int backlog) {
    sockaddr_un address{};
    if (!LocalAddress(path, address))
        return TFd();
    TFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd.Valid())
        return fd;
    // The socket's mode is set as it is made: there is no moment when another user may connect.
    const mode_t mask = ::umask(0177);
    const bool bound =
        ::bind(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::umask(mask);
    if (!bound || ::listen(fd.Get(), backlog) != 0)
        return TFd();
    return fd;
}

} // namespace os
