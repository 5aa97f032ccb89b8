// A later start's patience with the running copy, against a stand-in for the copy's channel in
// a thread: a copy that is slow but reads is waited for, one that is gone, stopped or refusing
// is given up on within the bounds, and the start says which.
#include "HandOverClient.h"
#include "Files.h"
#include "LocalSocket.h"
#include "UserFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace os;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string ExeName = "/opt/Korvane/bin/korvane";

// Waits until `fd` is readable or the stand-in is told to stop; false when told to stop.
bool Readable(int fd, const std::atomic<bool>& stop) {
    while (!stop) {
        pollfd pfd{fd, POLLIN, 0};
        if (::poll(&pfd, 1, 20) > 0)
            return true;
    }
    return false;
}

// What the stand-in does with one connection, on its own thread.
using Behaviour = std::function<void(int connection, const std::atomic<bool>& stop)>;

// The running copy's channel in the user's folder, served by `behaviour` on a thread; with no
// behaviour it listens but never accepts, as a stopped copy would.
class StandIn {
public:
    StandIn(const std::string& folder, std::optional<Behaviour> behaviour)
        : FListener(ListenLocal(folder + "/" + HandOverSocketName(ExeName), 4)) {
        EXPECT_TRUE(FListener.Valid());
        if (!behaviour)
            return;
        FThread = std::thread([this, b = *behaviour] {
            if (!Readable(FListener.Get(), FStop))
                return;
            TFd connection(::accept4(FListener.Get(), nullptr, nullptr, SOCK_CLOEXEC));
            if (connection.Valid())
                b(connection.Get(), FStop);
        });
    }
    ~StandIn() {
        FStop = true;
        if (FThread.joinable())
            FThread.join();
    }
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;

private:
    TFd FListener;
    std::atomic<bool> FStop{false};
    std::thread FThread;
};

// Reads `chunk` bytes at a time with `pause` between reads, as a copy busy with other work
// would, and says "taken" once the whole hand-over is in; what it took goes to `took`.
Behaviour SlowReader(std::size_t chunk, std::chrono::milliseconds pause,
                     std::optional<HandOverRequest>& took) {
    return [chunk, pause, &took](int fd, const std::atomic<bool>& stop) {
        THandOverReader reader;
        std::string buffer(chunk, '\0');
        while (!stop && reader.State() == THandOverReader::TState::Reading) {
            std::this_thread::sleep_for(pause);
            const ssize_t got =
                ::recv(fd, buffer.data(), std::min(chunk, reader.Wanted()), MSG_DONTWAIT);
            if (got == 0 || (got < 0 && errno != EAGAIN))
                return;
            if (got > 0)
                reader.Add(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
        }
        if (reader.State() != THandOverReader::TState::Whole)
            return;
        took = reader.Request();
        ::send(fd, HandOverTaken.data(), HandOverTaken.size(), MSG_NOSIGNAL);
    };
}

class HandOverClientTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.IsValid());
        ASSERT_EQ(::chmod(folder.Path().c_str(), 0700), 0);
    }
    // Hands `request` over and says how long it took.
    HandOverResult Timed(const HandOverRequest& request, const HandOverPatience& patience,
                         std::chrono::milliseconds& took) {
        const auto start = Clock::now();
        const HandOverResult result = HandOver(ExeName, request, patience);
        took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
        return result;
    }
    TempFolder folder;
    ScopedRuntimeFolder runtime{folder.Path()};
};

HandOverRequest Names(std::size_t count, std::size_t length) {
    HandOverRequest request;
    for (std::size_t i = 0; i < count; ++i) {
        std::string name = "/" + std::to_string(i) + "/";
        name.resize(length, 'n');
        request.Names.push_back(name);
    }
    return request;
}

// A copy that takes its time but goes on reading is waited for well past the quiet patience,
// and gets every name in order.
TEST_F(HandOverClientTest, ACopyThatReadsSlowlyGetsEveryName) {
    const HandOverRequest request = Names(60000, 100); // 6 MB, more than one frame
    std::optional<HandOverRequest> took;
    std::chrono::milliseconds elapsed{};
    {
        StandIn copy(folder.Path(), SlowReader(256 * 1024, 50ms, took));
        EXPECT_EQ(Timed(request, {1s, 400ms, 60s}, elapsed), HandOverResult::Taken);
    }
    EXPECT_GT(elapsed, 400ms) << "the hand-over did not outlast the quiet patience";
    ASSERT_TRUE(took.has_value());
    EXPECT_EQ(*took, request);
}

// Every way the copy can fail the start ends within its bound, with its own result.
TEST_F(HandOverClientTest, ACopyThatFailsTheStartIsGivenUpOnInTime) {
    std::optional<HandOverRequest> unused;
    const struct {
        const char* what;
        bool listening;
        std::optional<Behaviour> behaviour;
        HandOverRequest request;
        HandOverResult result;
        std::chrono::milliseconds atLeast, atMost;
    } cases[] = {
        {"nobody listens", false, std::nullopt, Names(1, 10), HandOverResult::Unreachable, 300ms,
         3s},
        {"listening, but stopped", true, std::nullopt, Names(1, 10), HandOverResult::NoAnswer,
         500ms, 3s},
        {"stopped with names past the socket's buffer", true, std::nullopt, Names(20000, 100),
         HandOverResult::NoAnswer, 500ms, 3s},
        // Each read empties the socket, so the start sees life more often than its quiet
        // patience, and only the bound on the whole hand-over ends it.
        {"reads slowly, for longer than the whole patience", true,
         SlowReader(256 * 1024, 100ms, unused), Names(300000, 100), HandOverResult::NoAnswer,
         1500ms, 5s},
        {"hangs up", true, [](int, const std::atomic<bool>&) {}, Names(1, 10),
         HandOverResult::Refused, 0ms, 3s},
        {"answers something else", true,
         [](int fd, const std::atomic<bool>& stop) {
             if (Readable(fd, stop))
                 ::send(fd, "nope\n\n", 6, MSG_NOSIGNAL);
         },
         Names(1, 10), HandOverResult::Refused, 0ms, 3s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<StandIn> copy;
        if (c.listening)
            copy.emplace(folder.Path(), c.behaviour);
        std::chrono::milliseconds elapsed{};
        EXPECT_EQ(Timed(c.request, {300ms, 500ms, 1500ms}, elapsed), c.result);
        // Waits are counted in whole milliseconds, so they may end a little short.
        EXPECT_GE(elapsed, c.atLeast * 9 / 10);
        EXPECT_LE(elapsed, c.atMost);
        copy.reset();
        ::unlink((folder.Path() + "/" + HandOverSocketName(ExeName)).c_str());
    }
}

// What cannot be framed is known before anything is sent.
TEST_F(HandOverClientTest, NamesThatCannotTravelAreNotSent) {
    HandOverRequest request = Names(2, 10);
    request.Names.push_back("relative");
    std::chrono::milliseconds elapsed{};
    EXPECT_EQ(Timed(request, {5s, 5s, 5s}, elapsed), HandOverResult::CannotTravel);
    EXPECT_LT(elapsed, 1s);
}

} // namespace
