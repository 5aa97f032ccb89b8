// The later start's side of the hand-over channel: plain POSIX under deadlines, since the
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

// The deadline of the step under way: the patience for reaching the channel, then the quiet
// patience from the last sign of life, never past the whole hand-over's.
class TDeadline {
public:
    explicit TDeadline(const HandOverPatience& patience)
        : FQuiet(patience.Quiet), FWhole(Clock::now() + patience.Whole),
          FStep(std::min(Clock::now() + patience.Reach, FWhole)) {}
    void LifeSign() { FStep = std::min(Clock::now() + FQuiet, FWhole); }
    Clock::time_point Get() const { return FStep; }

private:
    std::chrono::milliseconds FQuiet;
    Clock::time_point FWhole;
    Clock::time_point FStep;
};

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

// Every byte the copy takes is a sign of life.
HandOverResult SendAll(int fd, std::string_view data, TDeadline& deadline) {
    while (!data.empty()) {
        const ssize_t sent = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (sent > 0) {
            data.remove_prefix(static_cast<std::size_t>(sent));
            deadline.LifeSign();
        } else if (sent < 0 && errno == EINTR) {
            continue;
        } else if (sent < 0 && errno == EAGAIN) {
            if (!WaitFor(fd, POLLOUT, deadline.Get()))
                return HandOverResult::NoAnswer;
        } else {
            return HandOverResult::Refused;
        }
    }
    return HandOverResult::Taken;
}

// Taken when the whole reply came and says so. What has arrived is read once more after the
// deadline, so a reply that came just as it passed still counts.
HandOverResult Reply(int fd, Clock::time_point deadline) {
    std::string reply;
    char buffer[16];
    while (reply.size() < HandOverTaken.size()) {
        const ssize_t got = ::recv(fd, buffer, HandOverTaken.size() - reply.size(), MSG_DONTWAIT);
        if (got > 0) {
            reply.append(buffer, static_cast<std::size_t>(got));
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else if (got < 0 && errno == EAGAIN) {
            if (MsLeft(deadline) == 0)
                return HandOverResult::NoAnswer;
            WaitFor(fd, POLLIN, deadline);
        } else {
            return HandOverResult::Refused;
        }
    }
    return reply == HandOverTaken ? HandOverResult::Taken : HandOverResult::Refused;
}

} // namespace

HandOverResult HandOver(const std::string& exeName, const HandOverRequest& request,
                        const HandOverPatience& patience) {
    // Each frame is made as it is sent, so no second copy of every name is held at once.
    const auto ends = SplitHandOver(request);
    if (!ends)
        return HandOverResult::CannotTravel;
    TDeadline deadline(patience);
    const TFd folder = OpenUserFolder();
    if (!folder.Valid())
        return HandOverResult::Unreachable;
    const TFd fd =
        Connect(HandOverSocketPath(folder.Get(), HandOverSocketName(exeName)), deadline.Get());
    // Only a copy of this user's may be given the names.
    if (!fd.Valid() || !PeerIsThisUser(fd.Get()))
        return HandOverResult::Unreachable;
    deadline.LifeSign();
    std::size_t begin = 0;
    for (const std::size_t end : *ends) {
        const std::string frame =
            EncodeHandOverFrame(request, begin, end, end == request.Names.size());
        const HandOverResult sent = SendAll(fd.Get(), frame, deadline);
        if (sent != HandOverResult::Taken)
            return sent;
        begin = end;
    }
    return Reply(fd.Get(), deadline.Get());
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
