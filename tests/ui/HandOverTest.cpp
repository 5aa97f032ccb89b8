// Names from the command line and from later starts: queued as drops on the main window, and
// the channel through which a later start hands its names to the running copy.
#include "HandOver.h"
#include "BatchSupport.h"
#include "CommandLine.h"
#include "Fixture.h"
#include "HandOverMessage.h"
#include "UserFolder.h"
#include "qt/Handles.h"

#include <QTest>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <grp.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace os;

const std::string ExeName = "/opt/Korvane/bin/korvane";
constexpr std::chrono::seconds Patience{10};

sockaddr_un AddressOf(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    EXPECT_LT(path.size(), sizeof address.sun_path) << path;
    std::memcpy(address.sun_path, path.c_str(), std::min(path.size() + 1, sizeof address.sun_path));
    address.sun_path[sizeof address.sun_path - 1] = '\0';
    return address;
}

// Runs `body` in a forked child while the event loop goes on here, so that the channel can
// answer it. The child's exit code; -1 when it did not end in time.
int InChild(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(body());
    if (pid < 0)
        return -1;
    int status = 0;
    const bool ended =
        QTest::qWaitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; },
                        static_cast<int>(std::chrono::milliseconds(2 * Patience).count()));
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A connection to the channel made by hand, as any program of the user could make it.
class RawClient {
public:
    explicit RawClient(const std::string& path) {
        FFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        const sockaddr_un address = AddressOf(path);
        if (::connect(FFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ADD_FAILURE() << "cannot connect to " << path << ": " << std::strerror(errno);
            ::close(FFd);
            FFd = -1;
        }
    }
    ~RawClient() {
        if (FFd >= 0)
            ::close(FFd);
    }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    void Send(std::string_view bytes) {
        ASSERT_EQ(::send(FFd, bytes.data(), bytes.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(bytes.size()));
    }
    void EndSending() { ::shutdown(FFd, SHUT_WR); }
    // Stops listening for the answer, as a start that gave up waiting does.
    void Leave() { ::shutdown(FFd, SHUT_RD); }
    // Lets the event loop run until the channel has closed its end.
    bool ClosedByChannel() {
        return QTest::qWaitFor(
            [&] {
                pollfd pfd{FFd, POLLHUP, 0};
                return ::poll(&pfd, 1, 0) == 1 && (pfd.revents & POLLHUP) != 0;
            },
            static_cast<int>(std::chrono::milliseconds(Patience).count()));
    }
    // Lets the event loop run until the channel closes the connection, and returns what it
    // said before; nullopt when it kept the connection open.
    std::optional<std::string> Answer() {
        std::string said;
        bool closed = false;
        (void)QTest::qWaitFor(
            [&] {
                char buffer[64];
                const ssize_t got = ::recv(FFd, buffer, sizeof buffer, MSG_DONTWAIT);
                if (got > 0)
                    said.append(buffer, static_cast<size_t>(got));
                closed = got == 0 || (got < 0 && errno != EAGAIN);
                return closed;
            },
            static_cast<int>(std::chrono::milliseconds(Patience).count()));
        return closed ? std::optional<std::string>(said) : std::nullopt;
    }

private:
    int FFd = -1;
};

// The main window with its channel open in a runtime folder of the test's own.
class HandOverTest : public BatchTest {
protected:
    void SetUp() override {
        if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"))
            FSavedRuntime = runtime;
        FRuntime = files.MakeFolder("run");
        ASSERT_EQ(::chmod(FRuntime.c_str(), 0700), 0);
        ::setenv("XDG_RUNTIME_DIR", FRuntime.c_str(), 1);
        BatchTest::SetUp();
    }
    void TearDown() override {
        BatchTest::TearDown();
        if (FSavedRuntime)
            ::setenv("XDG_RUNTIME_DIR", FSavedRuntime->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
    }

    // Where the channel is, found as the program finds it.
    std::string SocketPath() const {
        std::string folder;
        EXPECT_TRUE(OpenUserFolder(&folder).Valid());
        return folder + "/" + HandOverSocketName(ExeName);
    }
    // Every frame of a hand-over, with at most `maxPayload` bytes in each.
    static std::string Message(const std::vector<std::string>& names,
                               HandOverKind kind = HandOverKind::Digest,
                               const std::string& token = "",
                               std::size_t maxPayload = HandOverMaxPayload,
                               const std::string& digest = "") {
        HandOverRequest request;
        request.Kind = kind;
        request.Digest = digest;
        request.ActivationToken = token;
        request.Names = names;
        const auto message = EncodeHandOver(request, maxPayload);
        EXPECT_TRUE(message.has_value());
        return message.value_or("");
    }
    // The names handed over by a real later start, in a process of its own.
    static bool HandOverInChild(const std::vector<std::string>& names,
                                THandOverKind kind = THandOverKind::Digest,
                                const std::string& digest = "") {
        return InChild([&] {
                   return HandOver(ExeName, kind, names, ActivationToken(), digest) ==
                                  THandOverResult::Taken
                              ? 0
                              : 1;
               }) == 0;
    }
    void ExpectUntouched() {
        ProcessDrops();
        EXPECT_EQ(form->checkLv->Items()->Count(), 0);
        ExpectCells("", "", "");
    }

    std::string FRuntime;
    std::optional<std::string> FSavedRuntime;
};

// Every byte of a name survives the way to the window, and the names go through the drop
// path, which takes files and refuses folders.
TEST_F(HandOverTest, NamesPostedToTheWindowAreADropOfThoseFiles) {
    const std::string deep = std::string(100, 'd') + "/" + std::string(100, 'e') + "/";
    files.MakeFolder(deep);
    const std::string long300 =
        deep + std::string(300 - files.Root().size() - 1 - deep.size(), 'f');
    const std::vector<std::string> names = {"b.txt", "\xff\xfe caf\xe9.bin", "line\nbreak",
                                            "#50%41+ ;?", long300};
    std::vector<std::string> paths;
    std::vector<Row> rows;
    for (const auto& name : names) {
        paths.push_back(File(name));
        rows.push_back(Digested(name));
    }
    ASSERT_EQ(paths.back().size(), 300u);
    paths.insert(paths.begin() + 1, files.MakeFolder("folder"));
    rows.insert(rows.begin() + 1, Bare("folder"));

    PostDroppedNames(form, paths);
    EXPECT_EQ(form->checkLv->Items()->Count(), 0) << "handled before the loop ran";
    ProcessDrops();
    EXPECT_EQ(Rows(form), rows);
    ExpectCells("Sum is 6 Files", "", "Completed");
}

TEST_F(HandOverTest, NamesFromALaterStartAreTakenAsADrop) {
    ASSERT_TRUE(ListenForHandOver(form, ExeName));
    const std::string a = File("a.txt"), odd = File("\xc3\x28 odd.bin"), b = File("b.txt");
    EXPECT_TRUE(HandOverInChild({a, odd, b}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->checkLv->Items()->Count() == 3; }));
    ProcessDrops();
    EXPECT_EQ(Rows(form), (std::vector<Row>{Digested("a.txt"), Digested("\xc3\x28 odd.bin"),
                                            Digested("b.txt")}));
    ExpectCells("Sum is 3 Files", "Operated 3 Files", "Completed");
}

// Lists from a later start's --check are checked, not digested: a row per line of each list,
// with its outcome.
TEST_F(HandOverTest, ListsFromALaterStartAreChecked) {
    ASSERT_TRUE(ListenForHandOver(form, ExeName));
    const std::string list =
        files.Write("sums.md5", OracleMd5(ContentFor("a.txt")) + "  a.txt\n" +
                                    OracleMd5(ContentFor("b.txt")) + "  b.txt\n");
    File("a.txt");
    File("b.txt");
    EXPECT_TRUE(HandOverInChild({list}, THandOverKind::Check));
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->Label3->Caption() == "All Passed"; }));
    EXPECT_EQ(form->checkLv->Items()->Count(), 2);
    ExpectCells("Sum is 2 Files", "Checked 2 Files", "All Passed");
}

// Folders from a later start's --recursive are walked: a batch per folder, every file below it
// in byte order of the path.
TEST_F(HandOverTest, FoldersFromALaterStartAreWalked) {
    ASSERT_TRUE(ListenForHandOver(form, ExeName));
    File("tree/b.txt");
    File("tree/a/z.txt");
    File("other/\xff x");
    EXPECT_TRUE(HandOverInChild({files.Path("tree"), files.Path("other")}, THandOverKind::Folder));
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->checkLv->Items()->Count() == 3; }));
    ProcessDrops();
    EXPECT_EQ(Rows(form), (std::vector<Row>{Digested("tree/a/z.txt"), Digested("tree/b.txt"),
                                            Digested("other/\xff x")}));
    ExpectCells("Sum is 3 Files", "Operated 1 Files", "Completed");
}

// A later start's --digest holds for its names and for the rows after them, as the menu's choice
// would, and is heard in order with the names: a start that names none keeps what came before.
TEST_F(HandOverTest, TheAlgorithmALaterStartNamesDigestsItsNames) {
    ASSERT_TRUE(ListenForHandOver(form, ExeName, nullptr, [&](const std::string& digest) {
        if (const auto algorithm = DigestNamed(digest))
            form->SetDigestAlgorithm(*algorithm);
    }));
    const std::string a = File("a"), b = File("b"), c = File("c");
    const std::pair<std::string, std::string> starts[] = {{a, "sha256"}, {b, ""}, {c, "md5"}};
    for (const auto& [name, digest] : starts) {
        RawClient client(SocketPath());
        client.Send(Message({name}, HandOverKind::Digest, "", HandOverMaxPayload, digest));
        EXPECT_EQ(client.Answer(), std::string(HandOverTaken));
    }
    ProcessDrops();
    EXPECT_EQ(Rows(form), (std::vector<Row>{{a, OracleDigestOfFile("sha256sum", a)},
                                            {b, OracleDigestOfFile("sha256sum", b)},
                                            {c, OracleMd5(ContentFor("c"))}}));
    EXPECT_TRUE(form->nDigestMD5->Checked());

    EXPECT_TRUE(HandOverInChild({File("d")}, THandOverKind::Digest, "blake2b"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->checkLv->Items()->Count() == 4; }));
    ProcessDrops();
    EXPECT_EQ(Rows(form).back().second, OracleDigestOfFile("b2sum", files.Path("d")));
    EXPECT_TRUE(form->nDigestBLAKE2b->Checked());
    EXPECT_EQ(form->checkLv->Columns()[1].Caption, "Digest");
}

// The hook hears each later start's token once its names are queued, and never for a message
// that was refused.
TEST_F(HandOverTest, TheActivationTokenReachesTheHook) {
    std::vector<std::string> tokens;
    ASSERT_TRUE(ListenForHandOver(form, ExeName,
                                  [&](const std::string& token) { tokens.push_back(token); }));
    {
        RawClient client(SocketPath());
        client.Send(Message({File("a.txt")}, HandOverKind::Digest, "startup-id-1"));
        EXPECT_EQ(client.Answer(), std::string(HandOverTaken));
    }
    {
        RawClient refused(SocketPath());
        refused.Send(Message({File("b.txt")}, HandOverKind::Digest, "never") + "x");
        EXPECT_EQ(refused.Answer(), "");
    }
    ::setenv("XDG_ACTIVATION_TOKEN", "wayland-token", 1);
    EXPECT_TRUE(HandOverInChild({File("c.txt")}));
    ::unsetenv("XDG_ACTIVATION_TOKEN");
    EXPECT_TRUE(QTest::qWaitFor([&] { return tokens.size() == 2; }));
    EXPECT_EQ(tokens, (std::vector<std::string>{"startup-id-1", "wayland-token"}));
    ProcessDrops();
    EXPECT_EQ(Rows(form), (std::vector<Row>{Digested("a.txt"), Digested("c.txt")}));
}

// A socket path holds at most 107 bytes; the folder may have a longer path than that.
TEST_F(HandOverTest, AFolderWithALongPathStillCarriesTheChannel) {
    std::string longRuntime = FRuntime;
    while (longRuntime.size() < 200)
        longRuntime += "/" + std::string(40, 'r');
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(longRuntime)));
    ASSERT_EQ(::chmod(longRuntime.c_str(), 0700), 0);
    ::setenv("XDG_RUNTIME_DIR", longRuntime.c_str(), 1);
    ASSERT_TRUE(ListenForHandOver(form, ExeName));
    struct stat st {};
    ASSERT_EQ(::lstat((longRuntime + "/" + HandOverSocketName(ExeName)).c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_TRUE(HandOverInChild({File("a.txt")}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->checkLv->Items()->Count() == 1; }));
}

// A copy that was killed leaves its socket (or anything else the user put there) behind; the
// next copy to hold the lock replaces it.
TEST_F(HandOverTest, WhatAnEndedCopyLeftUnderTheNameIsReplaced) {
    const struct {
        const char* what;
        std::function<void(const std::string&)> leave;
    } cases[] = {
        {"a socket nobody listens on",
         [](const std::string& path) {
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             const sockaddr_un address = AddressOf(path);
             ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
             ASSERT_EQ(::listen(fd, 1), 0);
             ::close(fd);
         }},
        {"a file", [](const std::string& path) { std::fclose(std::fopen(path.c_str(), "w")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto window = std::make_unique<TMainForm>(app.get());
        const std::string path = SocketPath();
        ::unlink(path.c_str());
        c.leave(path);
        ASSERT_TRUE(ListenForHandOver(window.get(), ExeName));
        EXPECT_TRUE(HandOverInChild({File("a.txt")}));
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->checkLv->Items()->Count() == 1; }));
        window.reset();
        struct stat st {};
        EXPECT_NE(::lstat(path.c_str(), &st), 0) << "the closed channel left its socket";
    }
}

// Whatever is not a whole, well-formed message is refused: the connection is closed without
// an answer, nothing is added and no file is opened, and the channel goes on taking messages.
TEST_F(HandOverTest, MalformedMessagesAreRefusedWithoutEffect) {
    ASSERT_TRUE(ListenForHandOver(form, ExeName));
    const std::string a = File("a.txt"), b = File("b.txt");
    const std::string valid = Message({a, b});
    const std::string magic("KORVANE\x04", 8);
    // A payload starts with the mark of the last frame, the kind, the algorithm and the
    // activation token, here neither.
    const std::string digest("ED\0\0", 4);
    // The first of two frames, and the second alone.
    const std::string first = Message({a, b}, HandOverKind::Digest, "", a.size() + 5);
    const std::string second = first.substr(HandOverHeaderSize + a.size() + 5);
    const auto header = [&](std::uint32_t size) {
        std::string h = magic;
        for (int shift = 24; shift >= 0; shift -= 8)
            h += static_cast<char>((size >> shift) & 0xff);
        return h;
    };
    const auto withPayload = [&](const std::string& payload) {
        return header(static_cast<std::uint32_t>(payload.size())) + payload;
    };
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"not a header", "GET / HTTP/1.0\r\n\r\n"},
        {"the first version", std::string("KORVANE\x01", 8) + valid.substr(8)},
        {"the second version", std::string("KORVANE\x02", 8) + valid.substr(8)},
        {"the third version", std::string("KORVANE\x03", 8) + valid.substr(8)},
        {"a later version", std::string("KORVANE\x05", 8) + valid.substr(8)},
        {"an unknown kind", withPayload(std::string("EX\0\0", 4) + a + '\0')},
        {"neither more nor last", withPayload(std::string("XD\0\0", 4) + a + '\0')},
        {"an unknown algorithm", withPayload(std::string("EDsha3\0\0", 8) + a + '\0')},
        {"a first frame alone", first.substr(0, HandOverHeaderSize + a.size() + 5)},
        {"the last frame twice", first + second},
        {"another kind in the last frame",
         first.substr(0, HandOverHeaderSize + a.size() + 5) + Message({b}, HandOverKind::Check)},
        {"an empty payload", header(0)},
        {"one byte past the bound", header(static_cast<std::uint32_t>(HandOverMaxPayload + 1))},
        {"the largest length", header(0xffffffffu)},
        {"a relative name", withPayload(digest + std::string("a.txt\0", 6))},
        {"a good name, then a relative one", withPayload(digest + a + '\0' + "b.txt" + '\0')},
        {"a good name, then an empty one", withPayload(digest + a + '\0' + '\0')},
        {"no zero after the last name", withPayload(digest + a)},
        {"no end to the token", withPayload(std::string("EC\0token", 8))},
        {"bytes after the message", valid + "x"},
        {"cut short", valid.substr(0, valid.size() - 3)},
        {"a header cut short", valid.substr(0, 7)},
        {"nothing at all", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RawClient client(SocketPath());
        if (!c.bytes.empty())
            client.Send(c.bytes);
        client.EndSending();
        EXPECT_EQ(client.Answer(), "");
        ExpectUntouched();
    }
    RawClient good(SocketPath());
    good.Send(valid);
    EXPECT_EQ(good.Answer(), std::string(HandOverTaken));
    ProcessDrops();
    EXPECT_EQ(Rows(form), (std::vector<Row>{Digested("a.txt"), Digested("b.txt")}));
}

// A start's names in several frames are one drop: every name once, in order, counted
// together.
TEST_F(HandOverTest, TheFramesOfOneStartAreOneDrop) {
    ASSERT_TRUE(ListenForHandOver(form, ExeName));
    const std::string x = File("x"), y = File("y"), z = File("z");
    RawClient client(SocketPath());
    client.Send(Message({x, y, z}, HandOverKind::Digest, "", x.size() + 5));
    EXPECT_EQ(client.Answer(), std::string(HandOverTaken));
    ProcessDrops();
    EXPECT_EQ(Rows(form), (std::vector<Row>{Digested("x"), Digested("y"), Digested("z")}));
    ExpectCells("Sum is 3 Files", "Operated 3 Files", "Completed");
}

// The probe's case, grown: far more names than one frame held, each made absolute in a folder
// of a long path, all arrive from a real later start, once each and in order.
TEST_F(HandOverTest, AHundredThousandNamesInALongFolderAllArrive) {
    std::string folder = files.Root();
    while (folder.size() < 1000)
        folder += "/" + std::string(200, 'l');
    std::vector<std::string> names;
    for (int i = 0; i < 100000; ++i)
        names.push_back(folder + "/" + std::to_string(i));
    ASSERT_TRUE(ListenForHandOver(form, ExeName));
    EXPECT_TRUE(HandOverInChild(names));
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->checkLv->Items()->Count() == 100000; }, 120000));
    ProcessDrops();
    const auto* items = form->checkLv->Items();
    ASSERT_EQ(items->Count(), 100000);
    for (int i = 0; i < 100000; ++i)
        ASSERT_EQ((*items)[i]->Caption(), names[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(form->Label1->Caption(), "Sum is 100000 Files");
}

// Connections that say nothing take a bounded number of places; one more is closed unread,
// and once they end the channel serves again.
TEST_F(HandOverTest, SilentConnectionsCannotCrowdOutTheChannel) {
    ASSERT_TRUE(ListenForHandOver(form, ExeName));
    std::vector<std::unique_ptr<RawClient>> silent;
    for (int i = 0; i < HandOverMaxConnections; ++i)
        silent.push_back(std::make_unique<RawClient>(SocketPath()));
    RawClient extra(SocketPath());
    extra.Send(Message({File("a.txt")}));
    EXPECT_EQ(extra.Answer(), "");
    ExpectUntouched();
    for (auto& client : silent) {
        client->EndSending();
        EXPECT_TRUE(client->ClosedByChannel());
    }
    RawClient later(SocketPath());
    later.Send(Message({File("b.txt")}));
    EXPECT_EQ(later.Answer(), std::string(HandOverTaken));
    ProcessDrops();
    EXPECT_EQ(Rows(form), (std::vector<Row>{Digested("b.txt")}));
}

// A start that gave up waiting has shown the notice; its names must not come in behind it.
TEST_F(HandOverTest, NamesOfASenderThatLeftAreNotTaken) {
    ASSERT_TRUE(ListenForHandOver(form, ExeName));
    RawClient client(SocketPath());
    client.Send(Message({File("a.txt")}));
    client.Leave();
    EXPECT_TRUE(client.ClosedByChannel());
    ExpectUntouched();
}

TEST_F(HandOverTest, NamesArrivingDuringABatchComeInAsADropWould) {
    ASSERT_TRUE(ListenForHandOver(form, ExeName));
    DialogUser user({std::vector<std::string>{File("a"), File("b"), File("c")}});
    std::optional<RawClient> client;
    user.During = [&] {
        client.emplace(SocketPath());
        client->Send(Message({File("x"), File("y")}));
    };
    QTest::mouseClick(QtWidget(form->openFsb), Qt::LeftButton);
    ASSERT_TRUE(client.has_value());
    EXPECT_EQ(client->Answer(), std::string(HandOverTaken));
    ProcessDrops();
    // Taken at one of the batch's dispatches, as one drop: x and y together and in order,
    // after the first file's row.
    const std::vector<Row> rows = Rows(form);
    std::vector<Row> outer, inner;
    for (const Row& row : rows) {
        const bool handedOver = row.first == files.Path("x") || row.first == files.Path("y");
        (handedOver ? inner : outer).push_back(row);
    }
    EXPECT_EQ(outer, (std::vector<Row>{Digested("a"), Digested("b"), Digested("c")}));
    EXPECT_EQ(inner, (std::vector<Row>{Digested("x"), Digested("y")}));
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows.front(), Digested("a"));
    const auto x = std::find(rows.begin(), rows.end(), Digested("x"));
    ASSERT_NE(x, rows.end());
    EXPECT_EQ(*std::next(x), Digested("y"));
    EXPECT_EQ(form->Label2->Caption(), "Operated 3 Files") << "the outer batch's count came back";
}

// The socket is the user's alone from the moment it exists, whatever the umask; and should
// its mode be opened up, the channel still refuses another user before reading a byte.
TEST_F(HandOverTest, AnotherUserIsRefused) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's process needs root to start";
    const mode_t mask = ::umask(0);
    const bool listening = ListenForHandOver(form, ExeName);
    ::umask(mask);
    ASSERT_TRUE(listening);
    const std::string path = SocketPath();
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    constexpr int Unreachable = 10, ClosedUnanswered = 20, Answered = 30, Broken = 90;
    const std::string message = Message({File("secret.txt")});
    const sockaddr_un address = AddressOf(path);
    // Only system calls after the fork: as user and group 65534, connect and send the message.
    const auto asNobody = [&] {
        const gid_t nobody = 65534;
        if (::setgroups(0, nullptr) != 0 || ::setresgid(nobody, nobody, nobody) != 0 ||
            ::setresuid(nobody, nobody, nobody) != 0)
            return Broken;
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            return errno == EACCES ? Unreachable : Broken;
        ::send(fd, message.data(), message.size(), MSG_NOSIGNAL);
        char reply[16];
        return ::recv(fd, reply, sizeof reply, 0) > 0 ? Answered : ClosedUnanswered;
    };
    // The folders on the way opened to others, as a mistake could leave them.
    ASSERT_EQ(path.rfind(files.Root() + "/", 0), 0u) << path;
    for (std::string folder = path.substr(0, path.rfind('/')); folder.size() >= files.Root().size();
         folder = folder.substr(0, folder.rfind('/')))
        ASSERT_EQ(::chmod(folder.c_str(), 0711), 0) << folder;
    EXPECT_EQ(InChild(asNobody), Unreachable);
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
    EXPECT_EQ(InChild(asNobody), ClosedUnanswered);
    ExpectUntouched();
    // The user's own copies are still served.
    EXPECT_TRUE(HandOverInChild({File("mine.txt")}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->checkLv->Items()->Count() == 1; }));
}

} // namespace
