// The digest core's rules as tables: chunk sizes, percentages, the digest text and list lines.
#include "DigestCore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using digestcore::ChunkSize;
using digestcore::ListLine;
using digestcore::Percentage;

// The long long type carries every product below into 64 bits: 256 * 1024 * GiB is 2^48, far past
// what an int holds.
constexpr long long GiB = 1LL << 30;

// The bound belongs to the small side: 524288 bytes still give 4096, and one byte more gives
// 32768. Empty files and a size of -1 take the small chunk too.
TEST(DigestCoreRules, ChunkSizeTurnsAboveHalfAMebibyte) {
    const struct {
        long long size;
        std::size_t chunk;
    } cases[] = {{-1, 4096},     {0, 4096},       {1, 4096},        {524287, 4096},
                 {524288, 4096}, {524289, 32768}, {6 * GiB, 32768}, {256 * 1024 * GiB, 32768}};
    for (const auto& c : cases)
        EXPECT_EQ(ChunkSize(c.size), c.chunk) << c.size << " bytes";
}

// Up to 524288 bytes the result matches position * 100 / size, rounded down: 8192 of 10000 is
// 81.92, so 81. Above that the position is divided by size / 100, itself rounded down, so 262144 /
// 5242 gives 50. That smaller divisor is why 100 can come early. Nothing caps the result, and a
// size of zero or less gives 100 without a division.
TEST(DigestCoreRules, PercentageAtTheBoundaries) {
    const struct {
        long long position, size, percentage;
        const char* why;
    } cases[] = {
        {4096, 0, 100, "measured empty but yields bytes: read through"},
        {4096, -1, 100, "size not known"},
        {1, 1, 100, "one byte"},
        {4096, 10000, 40, "fine form, first chunk"},
        {8192, 10000, 81, "fine form drops the remainder"},
        {10000, 10000, 100, "fine form, last chunk"},
        {4096, 524288, 0, "largest fine-form file, first chunk"},
        {8192, 524288, 1, "largest fine-form file, second chunk"},
        {524288, 524288, 100, "largest fine-form file, end"},
        {32768, 524289, 6, "coarse form divides by size / 100 = 5242"},
        {262144, 524289, 50, "coarse form, eighth chunk"},
        {524288, 524289, 100, "coarse form reaches 100 before the last byte"},
        {524289, 524289, 100, "the last byte changes nothing"},
        {20000, 10000, 200, "the file grew while it was read"},
        {2 * GiB, 4 * GiB, 50, "past 32 bits"},
        {3 * GiB + 5, 3 * GiB + 5, 100, "3 GiB and 5 bytes, end"},
        {6 * GiB - 64424509, 6 * GiB, 99, "a hundredth short of the end of 6 GiB"},
        {256 * 1024 * GiB, 256 * 1024 * GiB, 100, "256 TiB, end"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Percentage(c.position, c.size), c.percentage)
            << c.why << ": " << c.position << " of " << c.size;
}

// Each byte takes two characters, leading zeros kept: 0x01 becomes "01", where the low nibble
// first would give "10".
TEST(DigestCoreRules, DigestTextIsLowercaseHighNibbleFirst) {
    const struct {
        unsigned char digest[16];
        const char* text;
    } cases[] = {
        {{}, "00000000000000000000000000000000"},
        {{0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef, 0xfe, 0xdc, 0xba, 0x98, 0x76, 0x54, 0x32,
          0x10},
         "0123456789abcdeffedcba9876543210"},
        {{0xd4, 0x1d, 0x8c, 0xd9, 0x8f, 0x00, 0xb2, 0x04, 0xe9, 0x80, 0x09, 0x98, 0xec, 0xf8, 0x42,
          0x7e},
         "d41d8cd98f00b204e9800998ecf8427e"},
        {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
          0xf0},
         "fffffffffffffffffffffffffffffff0"},
    };
    for (const auto& c : cases) {
        // Room for 32 digits and the terminating NUL.
        char text[33];
        // With no NUL left in the buffer by chance, the text can end after 32 digits only if
        // DigestToHex writes the terminator itself.
        std::fill(std::begin(text), std::end(text), 'x');
        digestcore::DigestToHex(c.digest, text);
        EXPECT_STREQ(text, c.text);
    }
}

// The folder is cut off before the name is checked for line ends. A CR or LF in the name puts one
// backslash before the digest and turns on escaping for the whole name; a backslash must then be
// doubled, or a name with a backslash and an n would read like one with an LF.
TEST(DigestCoreRules, ListLineAsMd5sumReadsIt) {
    const std::string d = "0123456789abcdef0123456789abcdef";
    const struct {
        std::string path, line;
        const char* why;
    } cases[] = {
        {"/home/u/a.txt", d + "  a.txt\r\n", "the folder goes"},
        {"a.txt", d + "  a.txt\r\n", "no folder"},
        {"/", d + "  \r\n", "nothing after the last slash"},
        {"/x/with space", d + "  with space\r\n", "spaces stay"},
        {"/x/back\\slash", d + "  back\\slash\r\n", "a backslash alone is not escaped"},
        {"/x/caf\xe9\xff", d + "  caf\xe9\xff\r\n", "bytes that are not UTF-8 stay"},
        {"/x/line\nend", "\\" + d + "  line\\nend\r\n", "LF"},
        {"/x/cr\rhere", "\\" + d + "  cr\\rhere\r\n", "CR"},
        {"/x/b\\s\nl", "\\" + d + "  b\\\\s\\nl\r\n", "backslash doubled once escaping"},
        {"/fold\ner/plain", d + "  plain\r\n", "a line end in the folder does not count"},
    };
    // The row's reason labels a failure, as a path here may hold raw line ends.
    for (const auto& c : cases)
        EXPECT_EQ(ListLine(d, c.path), c.line) << c.why;
}

} // namespace
