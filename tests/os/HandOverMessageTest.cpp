// What travels on the hand-over channel: the message a later start sends, read back as the
// running copy reads it, and the channel's file name.
#include "HandOverMessage.h"
#include "HandOverClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace os;

HandOverRequest Request(std::vector<std::string> names, HandOverKind kind = HandOverKind::Digest,
                        std::string token = "", std::string digest = "") {
    HandOverRequest request;
    request.Kind = kind;
    request.Digest = std::move(digest);
    request.ActivationToken = std::move(token);
    request.Names = std::move(names);
    return request;
}

// The request read back frame by frame, as the running copy reads it: a byte at a time, so
// every way the bytes may be cut on the way is taken.
std::optional<HandOverRequest> ReadBack(std::string_view stream) {
    THandOverReader reader;
    while (!stream.empty() && reader.State() == THandOverReader::TState::Reading) {
        const std::size_t take = std::min<std::size_t>({stream.size(), reader.Wanted(), 1});
        reader.Add(stream.substr(0, take));
        stream.remove_prefix(take);
    }
    if (reader.State() != THandOverReader::TState::Whole || !stream.empty())
        return std::nullopt;
    return reader.Request();
}

// Every request that can travel comes back as it was sent: the kind, the algorithm, the token and
// each name byte for byte, in order, however many frames it takes.
TEST(HandOverMessageTest, RequestsTravelWholeOrNotAtAll) {
    const std::string startup = "korvane-2345-host-korvane-0_TIME1234";
    const struct {
        const char* what;
        HandOverRequest request;
        std::size_t maxPayload;
        std::size_t frames; // 0: cannot travel
    } cases[] = {
        {"one name", Request({"/a"}), HandOverMaxPayload, 1},
        {"lists to check", Request({"/l/a.md5", "/l/b.md5"}, HandOverKind::Check),
         HandOverMaxPayload, 1},
        {"with a token", Request({"/a"}, HandOverKind::Check, startup), HandOverMaxPayload, 1},
        {"folders to walk", Request({"/d", "/e f/\xff"}, HandOverKind::Folder), HandOverMaxPayload,
         1},
        {"bytes that are not UTF-8, a newline", Request({"/\xff\xfe", "/x\ny", "/%41"}),
         HandOverMaxPayload, 1},
        {"a token of odd bytes", Request({"/a"}, HandOverKind::Digest, "\x01\xff \n"),
         HandOverMaxPayload, 1},
        {"md5 named", Request({"/a"}, HandOverKind::Digest, "", "md5"), HandOverMaxPayload, 1},
        {"sha1 with a token", Request({"/a"}, HandOverKind::Digest, "t", "sha1"),
         HandOverMaxPayload, 1},
        {"sha256 for a walk", Request({"/d"}, HandOverKind::Folder, "", "sha256"),
         HandOverMaxPayload, 1},
        {"sha512 beside a check", Request({"/l"}, HandOverKind::Check, "", "sha512"),
         HandOverMaxPayload, 1},
        {"blake2b in every frame", Request({"/b", "/c"}, HandOverKind::Digest, "", "blake2b"), 14,
         2},
        {"an algorithm no copy knows", Request({"/a"}, HandOverKind::Digest, "", "sha3"),
         HandOverMaxPayload, 0},
        {"an algorithm in upper case", Request({"/a"}, HandOverKind::Digest, "", "SHA256"),
         HandOverMaxPayload, 0},
        {"the longest token",
         Request({"/a"}, HandOverKind::Digest, std::string(HandOverMaxToken, 't')),
         HandOverMaxPayload, 1},
        // A frame spends 4 bytes, the algorithm and the token before its names, and a zero
        // after each.
        {"a name that fills a frame exactly",
         Request({"/" + std::string(HandOverMaxPayload - 6, 'n')}), HandOverMaxPayload, 1},
        {"a name one byte too long for any frame",
         Request({"/" + std::string(HandOverMaxPayload - 5, 'n')}), HandOverMaxPayload, 0},
        {"two names that fill two frames", Request({"/bb", "/cc"}), 8, 2},
        {"the token in every frame", Request({"/b", "/c", "/d"}, HandOverKind::Check, "tk"), 9, 3},
        {"two names to a frame, one left", Request({"/b", "/c", "/d", "/e", "/f"}), 10, 3},
        {"no names", Request({}), HandOverMaxPayload, 0},
        {"a relative name", Request({"/a", "b"}), HandOverMaxPayload, 0},
        {"an empty name", Request({"/a", ""}), HandOverMaxPayload, 0},
        {"a zero byte", Request({std::string("/a\0b", 4)}), HandOverMaxPayload, 0},
        {"a token too long",
         Request({"/a"}, HandOverKind::Digest, std::string(HandOverMaxToken + 1, 't')),
         HandOverMaxPayload, 0},
        {"a zero byte in the token", Request({"/a"}, HandOverKind::Digest, std::string("t\0k", 3)),
         HandOverMaxPayload, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto ends = SplitHandOver(c.request, c.maxPayload);
        const auto stream = EncodeHandOver(c.request, c.maxPayload);
        ASSERT_EQ(stream.has_value(), c.frames != 0);
        if (!stream)
            continue;
        ASSERT_TRUE(ends.has_value());
        EXPECT_EQ(ends->size(), c.frames);
        EXPECT_EQ(ReadBack(*stream), c.request);
        // A copy of the third version, which knew no algorithm, took "KORVANE" 0x03 alone.
        EXPECT_EQ(stream->substr(0, 8), std::string("KORVANE\x04", 8));
    }
}

// As many names as a command line can carry, made absolute in a folder of a long path: far
// more than one frame holds, and every name arrives once, in order.
TEST(HandOverMessageTest, ANameListOfAnySizeTravelsInFrames) {
    const std::string folder = "/" + std::string(3000, 'f') + "/";
    HandOverRequest request = Request({}, HandOverKind::Digest, "token");
    for (int i = 0; i < 100000; ++i)
        request.Names.push_back(folder + std::to_string(i));
    const auto ends = SplitHandOver(request);
    ASSERT_TRUE(ends.has_value());
    EXPECT_GT(ends->size(), 30u);
    const auto stream = EncodeHandOver(request);
    ASSERT_TRUE(stream.has_value());
    THandOverReader reader;
    std::string_view rest(*stream);
    while (!rest.empty() && reader.State() == THandOverReader::TState::Reading) {
        const std::size_t take = std::min<std::size_t>(rest.size(), reader.Wanted());
        reader.Add(rest.substr(0, take));
        rest.remove_prefix(take);
    }
    EXPECT_EQ(reader.State(), THandOverReader::TState::Whole);
    EXPECT_TRUE(rest.empty());
    EXPECT_EQ(reader.Request(), request);
}

// Frames a well-meaning later start never sends are refused, and so is the whole hand-over.
TEST(HandOverMessageTest, MalformedStreamsAreRefused) {
    const auto frame = [](std::string_view payload) {
        std::string f("KORVANE\x04", 8);
        const auto size = static_cast<std::uint32_t>(payload.size());
        for (int shift = 24; shift >= 0; shift -= 8)
            f += static_cast<char>((size >> shift) & 0xff);
        return f + std::string(payload);
    };
    const std::string token(HandOverMaxToken + 1, 't');
    // A payload: the flag, the kind, the algorithm, the token, the names.
    const std::string more(std::string("MD\0\0/a\0", 7));
    const struct {
        const char* what;
        std::string stream;
    } cases[] = {
        {"the first version", std::string("KORVANE\x01\0\0\0\x03/a\0", 15)},
        {"the second version", std::string("KORVANE\x02\0\0\0\x05"
                                           "D\0/a\0",
                                           17)},
        // The version before this one, whose payload has no algorithm: a copy of that version
        // refuses this one's frames at their first bytes as this one refuses its.
        {"the third version", std::string("KORVANE\x03\0\0\0\x06"
                                          "ED\0/a\0",
                                          18)},
        {"a later version", std::string("KORVANE\x05\0\0\0\x07"
                                        "ED\0\0/a\0",
                                        19)},
        {"the third version's payload in this version's frame", frame(std::string("ED\0/a\0", 6))},
        {"an empty payload", frame("")},
        {"a length past the bound", std::string("KORVANE\x04\x00\x80\x00\x01", 12)},
        {"the largest length", std::string("KORVANE\x04\xff\xff\xff\xff", 12)},
        {"neither more nor last", frame(std::string("XD\0\0/a\0", 7))},
        {"an unknown kind", frame(std::string("EX\0\0/a\0", 7))},
        {"a flag alone", frame("E")},
        {"no end to the algorithm", frame("EDsha256")},
        {"an unknown algorithm", frame(std::string("EDsha3\0\0/a\0", 11))},
        {"no end to the token", frame(std::string("EC\0token", 8))},
        {"a token past its bound",
         frame("EC" + std::string("\0", 1) + token + std::string("\0/a\0", 4))},
        {"a token and no name", frame(std::string("EC\0t\0", 5))},
        {"a relative name", frame(std::string("ED\0\0a\0", 6))},
        {"an empty name", frame(std::string("ED\0\0/a\0\0", 8))},
        {"no zero after the last name", frame(std::string("ED\0\0/a", 6))},
        {"another kind in a later frame", frame(more) + frame(std::string("EC\0\0/b\0", 7))},
        {"another algorithm in a later frame",
         frame(more) + frame(std::string("EDmd5\0\0/b\0", 10))},
        {"another token in a later frame", frame(more) + frame(std::string("ED\0t\0/b\0", 8))},
        {"a bad frame after a good one", frame(more) + frame(std::string("ED\0\0b\0", 6))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ReadBack(c.stream), std::nullopt);
    }
    // Without a last frame the hand-over never becomes whole.
    THandOverReader reader;
    const std::string first = frame(more);
    EXPECT_EQ(reader.Add(std::string_view(first).substr(0, HandOverHeaderSize)),
              THandOverReader::TState::Reading);
    EXPECT_EQ(reader.Add(std::string_view(first).substr(HandOverHeaderSize)),
              THandOverReader::TState::Reading);
    EXPECT_EQ(reader.Wanted(), HandOverHeaderSize);
}

// The desktop names the token XDG_ACTIVATION_TOKEN (Wayland) or DESKTOP_STARTUP_ID (X11
// startup notification); the first wins, and one too long to travel is left behind.
TEST(HandOverMessageTest, TheTokenComesFromTheDesktopsVariable) {
    const std::string tooLong(HandOverMaxToken + 1, 'a');
    const struct {
        const char* what;
        const char* activation;
        const char* startup;
        std::string token;
    } cases[] = {
        {"neither", nullptr, nullptr, ""},
        {"startup notification", nullptr, "s-id", "s-id"},
        {"activation first", "a-id", "s-id", "a-id"},
        {"an empty activation token", "", "s-id", "s-id"},
        {"too long", tooLong.c_str(), nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto set = [](const char* name, const char* value) {
            if (value)
                ::setenv(name, value, 1);
            else
                ::unsetenv(name);
        };
        set("XDG_ACTIVATION_TOKEN", c.activation);
        set("DESKTOP_STARTUP_ID", c.startup);
        EXPECT_EQ(ActivationTokenFromEnvironment(), c.token);
    }
    ::unsetenv("XDG_ACTIVATION_TOKEN");
    ::unsetenv("DESKTOP_STARTUP_ID");
}

// Beside the lock of the same executable, under the same hash of its path.
TEST(HandOverMessageTest, TheChannelIsNamedByTheExecutablesHash) {
    EXPECT_EQ(HandOverSocketName("a"), "korvane-af63dc4c8601ec8c.sock");
    EXPECT_EQ(HandOverSocketPath(7, "x.sock"), "/proc/self/fd/7/x.sock");
}

} // namespace
