// What travels on the hand-over channel: the message a later start sends, read back as the
// running copy reads it, and the channel's file name.
#include "HandOverMessage.h"
#include "HandOverClient.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace os;

HandOverRequest Request(std::vector<std::string> names, HandOverKind kind = HandOverKind::Digest,
                        std::string token = "") {
    HandOverRequest request;
    request.Kind = kind;
    request.ActivationToken = std::move(token);
    request.Names = std::move(names);
    return request;
}

// Every request that can travel comes back as it was sent: the kind, the token and each name
// byte for byte.
TEST(HandOverMessageTest, RequestsTravelWholeOrNotAtAll) {
    const std::string big(HandOverMaxPayload / 2, 'n');
    const std::string startup = "korvane-2345-host-korvane-0_TIME1234";
    const struct {
        const char* what;
        HandOverRequest request;
        bool travels;
    } cases[] = {
        {"one name", Request({"/a"}), true},
        {"lists to check", Request({"/l/a.md5", "/l/b.md5"}, HandOverKind::Check), true},
        {"with a token", Request({"/a"}, HandOverKind::Check, startup), true},
        {"folders to walk", Request({"/d", "/e f/\xff"}, HandOverKind::Folder), true},
        {"bytes that are not UTF-8, a newline", Request({"/\xff\xfe", "/x\ny", "/%41"}), true},
        {"a token of odd bytes", Request({"/a"}, HandOverKind::Digest, "\x01\xff \n"), true},
        {"the longest token",
         Request({"/a"}, HandOverKind::Digest, std::string(HandOverMaxToken, 't')), true},
        {"the bound exactly", Request({"/" + std::string(HandOverMaxPayload - 4, 'n')}), true},
        {"one byte past the bound", Request({"/" + std::string(HandOverMaxPayload - 3, 'n')}),
         false},
        {"two halves past the bound", Request({"/" + big, "/" + big}), false},
        {"no names", Request({}), false},
        {"a relative name", Request({"/a", "b"}), false},
        {"an empty name", Request({"/a", ""}), false},
        {"a zero byte", Request({std::string("/a\0b", 4)}), false},
        {"a token too long",
         Request({"/a"}, HandOverKind::Digest, std::string(HandOverMaxToken + 1, 't')), false},
        {"a zero byte in the token", Request({"/a"}, HandOverKind::Digest, std::string("t\0k", 3)),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto message = EncodeHandOver(c.request);
        ASSERT_EQ(message.has_value(), c.travels);
        if (!message)
            continue;
        const std::string_view bytes(*message);
        const auto size = HandOverPayloadSize(bytes.substr(0, HandOverHeaderSize));
        ASSERT_TRUE(size.has_value());
        EXPECT_EQ(*size, bytes.size() - HandOverHeaderSize);
        EXPECT_EQ(DecodeHandOver(bytes.substr(HandOverHeaderSize)), c.request);
    }
}

// A copy that speaks the first version compares the first 8 bytes with "KORVANE" 0x01 and
// closes the connection otherwise, before it reads a name: this version never starts so, and
// a message of the first version is not taken either, so a list is never digested as a file.
TEST(HandOverMessageTest, TheFirstVersionAndThisOneRefuseEachOther) {
    const std::string firstMagic("KORVANE\x01", 8);
    for (const HandOverKind kind : {HandOverKind::Digest, HandOverKind::Check}) {
        const auto message = EncodeHandOver(Request({"/l/sums.md5"}, kind));
        ASSERT_TRUE(message.has_value());
        EXPECT_NE(message->substr(0, firstMagic.size()), firstMagic);
    }
    const std::string firstVersion =
        firstMagic + std::string("\0\0\0\x0c", 4) + std::string("/l/sums.md5\0", 12);
    EXPECT_EQ(HandOverPayloadSize(firstVersion.substr(0, HandOverHeaderSize)), std::nullopt);
}

// Payloads a well-meaning later start never sends are refused whole.
TEST(HandOverMessageTest, MalformedPayloadsAreRefused) {
    const std::string token(HandOverMaxToken + 1, 't');
    const struct {
        const char* what;
        std::string payload;
    } cases[] = {
        {"empty", ""},
        {"an unknown kind", std::string("X\0/a\0", 5)},
        {"a kind alone", "C"},
        {"no end to the token", "Ctoken"},
        {"a token past its bound", "C" + token + std::string("\0/a\0", 4)},
        {"a token and no name", std::string("Ct\0", 3)},
        {"a relative name", std::string("D\0a\0", 4)},
        {"an empty name", std::string("D\0/a\0\0", 6)},
        {"no zero after the last name", std::string("D\0/a", 4)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeHandOver(c.payload), std::nullopt) << c.what;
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
