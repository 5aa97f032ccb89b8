// What travels on the hand-over channel: the message a later start sends, read back as the
// running copy reads it, and the channel's file name.
#include "HandOverMessage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace os;

TEST(HandOverMessageTest, NamesTravelWholeOrNotAtAll) {
    const std::string big(HandOverMaxPayload / 2, 'n');
    const struct {
        const char* what;
        std::vector<std::string> names;
        bool travels;
    } cases[] = {
        {"one name", {"/a"}, true},
        {"bytes that are not UTF-8, a newline", {"/\xff\xfe", "/x\ny", "/%41"}, true},
        {"the bound exactly", {"/" + std::string(HandOverMaxPayload - 2, 'n')}, true},
        {"one byte past the bound", {"/" + big, "/" + big}, false},
        {"no names", {}, false},
        {"a relative name", {"/a", "b"}, false},
        {"an empty name", {"/a", ""}, false},
        {"a zero byte", {std::string("/a\0b", 4)}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto message = EncodeHandOver(c.names);
        ASSERT_EQ(message.has_value(), c.travels);
        if (!message)
            continue;
        const std::string_view bytes(*message);
        const auto size = HandOverPayloadSize(bytes.substr(0, HandOverHeaderSize));
        ASSERT_TRUE(size.has_value());
        EXPECT_EQ(*size, bytes.size() - HandOverHeaderSize);
        EXPECT_EQ(DecodeHandOverNames(bytes.substr(HandOverHeaderSize)), c.names);
    }
}

// Beside the lock of the same executable, under the same hash of its path.
TEST(HandOverMessageTest, TheChannelIsNamedByTheExecutablesHash) {
    EXPECT_EQ(HandOverSocketName("a"), "korvane-af63dc4c8601ec8c.sock");
    EXPECT_EQ(HandOverSocketPath(7, "x.sock"), "/proc/self/fd/7/x.sock");
}

} // namespace
