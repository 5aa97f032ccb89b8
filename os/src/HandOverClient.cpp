// The later start's side of the hand-over channel: plain POSIX under one deadline, since the
// process has no window and no event loop to keep alive.
#include "HandOverClient.h"

#include "HandOverMessage.h"
#include "LocalSocket.h"
#include "UserFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace os {

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds left until `deadline`, 0 once it has passed.
int MsLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

bool WaitFor(int fd, short events, Clock::time_point deadline) {
    pollfd pfd{fd, events, 0};
    int ready;
    do
        ready = ::poll(&pfd, 1, MsLeft(deadline));
    while (ready < 0 && errno == EINTR);
    return ready > 0;
}

// A connection to the running copy's socket. The copy may hold the lock but not listen yet,
// or its queue may be full for a moment, so those refusals are tried again until the deadline.
TFd Connect(const std::string& path, Clock::time_point deadline) {
    sockaddr_un address{};
    if (!LocalAddress(path, address))
        return TFd();
    for (;;) {
        TFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        if (!fd.Valid())
            return fd;
        if (::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            return fd;
        const int error = errno;
        const bool worthAnotherTry =
            error == ENOENT || error == ECONNREFUSED || error == EAGAIN || error == EINTR;
        if (!worthAnotherTry || MsLeft(deadline) == 0)
            return TFd();
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(20, MsLeft(deadline))));
    }
}

bool SendAll(int fd, std::string_view data, Clock::time_point deadline) {
    while (!data.empty()) {
        const ssize_t sent = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (sent > 0) {
            data.remove_prefix(static_cast<std::size_t>(sent));
        } else if (sent < 0 && errno == EINTR) {
            continue;
        } else if (sent < 0 && errno == EAGAIN) {
            if (!WaitFor(fd, POLLOUT, deadline))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

// True when the whole reply came and says the names were taken.
bool Taken(int fd, Clock::time_point deadline) {
    std::string reply;
    char buffer[16];
    while (reply.size() < HandOverTaken.size()) {
        const ssize_t got = ::recv(fd, buffer, HandOverTaken.size() - reply.size(), 0);
        if (got > 0) {
            reply.append(buffer, static_cast<std::size_t>(got));
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else if (got < 0 && errno == EAGAIN) {
            if (!WaitFor(fd, POLLIN, deadline))
                return false;
        } else {
            return false;
        }
    }
    return reply == HandOverTaken;
}

} // namespace

bool HandOver(const std::string& exeName, const HandOverRequest& request,
              std::chrono::milliseconds patience) {
    const auto message = EncodeHandOver(request);
    if (!message)
        return false;
    const auto deadline = Clock::now() + patience;
    const TFd folder = OpenUserFolder();
    if (!folder.Valid())
        return false;
    const TFd fd = Connect(HandOverSocketPath(folder.Get(), HandOverSocketName(exeName)), deadline);
    if (!fd.Valid())
        return false;
    // Only a copy of this user's may be given the names.
    return PeerIsThisUser(fd.Get()) && SendAll(fd.Get(), *message, deadline) &&
           Taken(fd.Get(), deadline);
}

std::string ActivationTokenFromEnvironment() {
    for (const char* variable : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
        const char* value = std::getenv(variable);
        if (value == nullptr || *value == '\0')
            continue;
        const std::string token(value);
        return token.size() <= HandOverMaxToken ? token : std::string();
    }
    return std::string();
}

} // namespace os
