// The later start's side of the hand-over channel: plain POSIX under one deadline, since the
// process has no window and no event loop to keep alive.
#include "HandOver.h"
#include "HandOverMessage.h"
#include "UserFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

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
int Connect(const std::string& path, Clock::time_point deadline) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return -1;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    for (;;) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return -1;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            return fd;
        const int error = errno;
        ::close(fd);
        const bool worthAnotherTry =
            error == ENOENT || error == ECONNREFUSED || error == EAGAIN || error == EINTR;
        if (!worthAnotherTry || MsLeft(deadline) == 0)
            return -1;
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

bool HandOver(const std::string& exeName, const std::vector<std::string>& names,
              std::chrono::milliseconds patience) {
    const auto message = EncodeHandOver(names);
    if (!message)
        return false;
    const auto deadline = Clock::now() + patience;
    const int folder = OpenUserFolder();
    if (folder < 0)
        return false;
    const int fd = Connect(HandOverSocketPath(folder, HandOverSocketName(exeName)), deadline);
    ::close(folder);
    if (fd < 0)
        return false;
    // Only a copy of this user's may be given the names.
    const bool taken = PeerIsThisUser(fd) && SendAll(fd, *message, deadline) && Taken(fd, deadline);
    ::close(fd);
    return taken;
}
