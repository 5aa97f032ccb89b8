// A digest list read back from a file: lines split at any line end however the bytes arrive,
// the MD5 lines kept in order, the rest skipped, and lists that are not lists refused.
#include "CheckList.h"
#include "Files.h"
#include "HangGuard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using digestcore::CheckList;
using digestcore::LineSplitter;
using digestcore::ListedPath;
using digestcore::ListReadStatus;
using digestcore::ReadCheckList;

// Thirty-two hex digits, so 16 bytes once decoded: the first is 0x01 and the last 0xef, which the
// byte checks further down rely on.
const std::string D = "0123456789abcdef0123456789abcdef";

// gtest builds a new fixture for each test, so the lists one test writes are not seen by another.
class CheckListTest : public testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& bytes) const {
        return folder.Write(name, bytes);
    }
    // Must stay declared before dir, whose initialiser calls it; members are initialised in the
    // order they are declared.
    TempFolder folder;
    const std::string dir = folder.Path();
    // A list that blocks the open for ever fails the test instead of hanging it.
    HangGuard guard{"a list test"};
};

// Copies the names out in list order, so that one comparison checks count, order and spelling
// together.
std::vector<std::string> Names(const CheckList& list) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < list.Count(); ++i)
        names.emplace_back(list.Name(i));
    return names;
}

// The lines a splitter hands on for `bytes` fed in pieces of `piece` bytes.
std::vector<std::string> Split(const std::string& bytes, std::size_t piece) {
    std::vector<std::string> lines;
    LineSplitter splitter([&](std::string_view line) { lines.emplace_back(line); });
    // substr shortens the last piece to what is left. For empty input the loop does not run at all
    // and Finish alone must cope.
    for (std::size_t at = 0; at < bytes.size(); at += piece)
        splitter.Feed(std::string_view(bytes).substr(at, piece));
    // A last line without a line end can only come out here, such as the "c" of "a\r\n\nb\rc".
    splitter.Finish();
    return lines;
}

TEST(LineSplitter, EveryLineEndAndMarkHoweverTheBytesArrive) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> lines;
    };
    // The literals are broken after the mark because a hex escape takes in every hex digit that
    // follows: "\xBFa" would be read as one escape, not as the mark's last byte and an "a".
    const Case cases[] = {
        {"LF", "a\nb\n", {"a", "b"}},
        {"CR LF", "a\r\nb\r\n", {"a", "b"}},
        {"CR", "a\rb\r", {"a", "b"}},
        {"mixed, last line unended", "a\r\n\nb\rc", {"a", "", "b", "c"}},
        {"CR CR is an empty line", "a\r\rb", {"a", "", "b"}},
        {"byte-order mark",
         "\xEF\xBB\xBF"
         "a\nb",
         {"a", "b"}},
        {"byte-order mark alone", "\xEF\xBB\xBF", {}},
        {"the mark's first bytes only",
         "\xEF\xBB"
         "a",
         {"\xEF\xBB"
          "a"}},
        {"a mark later is the line's",
         "a\n\xEF\xBB\xBF"
         "b",
         {"a", "\xEF\xBB\xBF"
               "b"}},
        {"empty", "", {}},
    };
    // Pieces of one byte part each CR from its LF and spread the three-byte mark over three feeds,
    // so the splitter has to remember both from one feed to the next. 1000 bytes hold any of these
    // cases whole.
    for (const Case& c : cases)
        for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{1000}}) {
            SCOPED_TRACE(std::string(c.what) + ", pieces of " + std::to_string(piece));
            EXPECT_EQ(Split(c.bytes, piece), c.lines);
        }
}

// A line of megabytes is cut to one byte more than the limit and its rest never held.
TEST(LineSplitter, AnOverlongLineIsCutAndItsNeighboursKept) {
    const std::string huge(3 << 20, 'x');
    // The long line spans hundreds of feeds and ends in CR LF. Its end must still be found while
    // its bytes are being dropped, or "b" would be lost or an empty line would appear.
    const auto lines = Split("a\n" + huge + "\r\nb", 4096);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "a");
    // The one byte over the limit lets whoever takes the line tell a cut line from one that is
    // exactly as long as allowed.
    EXPECT_EQ(lines[1].size(), digestcore::MaxListLineBytes + 1);
    EXPECT_EQ(lines[2], "b");
}

TEST_F(CheckListTest, KeepsTheDigestLinesInOrderAndSkipsTheRest) {
    // The line ends are mixed on purpose. Counted from 1: comment, "one", blank, "sha1", "two"
    // (ended by a lone CR), the 70000 letters, and the escaped name without a line end.
    const std::string list = "\xEF\xBB\xBF# comment\r\n" + D + "  one\r\n\r\n" +
                             "da39a3ee5e6b4b0d3255bfef95601890afd80709  sha1\n" +
                             "MD5 (two) = " + D + "\r" + std::string(70000, 'j') + "\n" + "\\" + D +
                             " *th\\nree";
    const auto read = ReadCheckList(Write("l.md5", list).c_str(), {});
    ASSERT_EQ(read.Status, ListReadStatus::Read);
    EXPECT_EQ(Names(read.List), (std::vector<std::string>{"one", "sha1", "two", "th\nree"}));
    EXPECT_EQ(read.List.Malformed(), 1u);
    EXPECT_EQ(read.List.MalformedLines(), std::vector<std::size_t>{6});
    // Entry 3 is the line that starts with a backslash. That mark makes the \n in its name a real
    // newline, and must not shift the digest's bytes.
    EXPECT_EQ(read.List.Digest(3).size(), 16u);
    EXPECT_EQ(read.List.Digest(3)[0], 0x01);
    EXPECT_EQ(read.List.Digest(3)[15], 0xef);
    EXPECT_EQ(read.List.Kinds(1), digestcore::Algorithms(digestcore::Algorithm::Sha1));
    EXPECT_EQ(read.List.Digest(1).size(), 20u);
    EXPECT_EQ(read.List.Digest(1)[19], 0x09);
}

// Digests of every length side by side, each kept whole with its algorithm; a 128-digit one
// as the list's name tells.
TEST_F(CheckListTest, DigestsOfEveryLengthAndTheListsName) {
    // Each turn adds two digits that sum to 15, so byte i is 0x0f, 0x1e, 0x2d and so on, repeating
    // every 16 bytes. Byte 30 is like byte 14, 0xe1, and byte 63 like byte 15, 0xf0.
    std::string d128;
    for (int i = 0; i < 64; ++i)
        d128 += "0123456789abcdef"[i % 16], d128 += "fedcba9876543210"[i % 16];
    const std::string d64 = d128.substr(0, 64);
    const std::string lines =
        D + "  m\n" + d64 + "  s\nBLAKE2b (b) = " + d128 + "\n" + d128 + " *u\n";
    using digestcore::Algorithm;
    using digestcore::Algorithms;
    // 128 digits fit both SHA-512 and BLAKE2b. Only the untagged line "u" depends on the list's
    // name, and a name that tells neither keeps both; the tagged line "b" is BLAKE2b in every
    // list.
    const struct {
        const char* name;
        Algorithms untagged;
    } lists[] = {{"SHA512SUMS", Algorithm::Sha512},
                 {"b2sums.txt", Algorithm::Blake2b},
                 {"CHECKSUMS", Algorithms(Algorithm::Sha512, Algorithm::Blake2b)}};
    for (const auto& l : lists) {
        SCOPED_TRACE(l.name);
        const auto read = ReadCheckList(Write(l.name, lines).c_str(), {});
        ASSERT_EQ(read.List.Count(), 4u);
        const Algorithms kinds[] = {Algorithm::Md5, Algorithm::Sha256, Algorithm::Blake2b,
                                    l.untagged};
        const std::size_t sizes[] = {16, 32, 64, 64};
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(read.List.Kinds(i), kinds[i]) << i;
            // An assertion that stops the test, because the checks after the loop index as far as
            // byte 63.
            ASSERT_EQ(read.List.Digest(i).size(), sizes[i]) << i;
        }
        EXPECT_EQ(read.List.Digest(1)[30], 0xe1);
        EXPECT_EQ(read.List.Digest(2)[63], 0xf0);
        EXPECT_EQ(read.List.Digest(3)[0], 0x0f);
        EXPECT_EQ(read.List.Malformed(), 0u);
    }
}

// A file beside its download that holds the digest alone stands for the download; anywhere
// else a digest alone is a line not understood.
TEST_F(CheckListTest, BareDigestChecksTheFileBesideIt) {
    const std::string sha256(64, 'a');
    // The blank line before the digest does not stop it from counting as alone. Only the last
    // suffix is taken off, so go.tar.gz.sha256 stands for go.tar.gz.
    const auto bare = ReadCheckList(Write("go.tar.gz.sha256", "\n" + sha256).c_str(), {});
    ASSERT_EQ(bare.Status, ListReadStatus::Read);
    EXPECT_EQ(Names(bare.List), std::vector<std::string>{"go.tar.gz"});
    EXPECT_EQ(bare.List.Kinds(0), digestcore::Algorithms(digestcore::Algorithm::Sha256));
    EXPECT_EQ(bare.List.Malformed(), 0u);

    const auto nameless = ReadCheckList(Write("SHA256SUMS", sha256 + "\n").c_str(), {});
    EXPECT_EQ(nameless.Status, ListReadStatus::NoDigestLine);
    // The malformed lines are still reported when the list as a whole is refused.
    EXPECT_EQ(nameless.List.MalformedLines(), std::vector<std::size_t>{1});

    const auto two = ReadCheckList(
        Write("x.sha256", sha256 + "\n" + sha256 + "  y\n" + sha256 + "\n").c_str(), {});
    EXPECT_EQ(Names(two.List), std::vector<std::string>{"y"});
    EXPECT_EQ(two.List.MalformedLines(), (std::vector<std::size_t>{1, 3}));
}

// Every line not understood is counted; the numbers of the first few are kept.
TEST_F(CheckListTest, LinesNotUnderstoodAreCountedWithTheirNumbers) {
    std::string lines;
    // Odd lines are junk and even ones digests: five malformed and four kept.
    for (int i = 1; i <= 9; ++i)
        lines += i % 2 == 0 ? D + "  f" + std::to_string(i) + "\n" : std::string("junk\n");
    const auto read = ReadCheckList(Write("l.md5", lines).c_str(), {});
    EXPECT_EQ(read.List.Count(), 4u);
    EXPECT_EQ(read.List.Malformed(), 5u);
    EXPECT_EQ(read.List.MalformedLines(), (std::vector<std::size_t>{1, 3, 5, 7, 9}));
    const auto more = ReadCheckList(Write("m.md5", lines + "x\ny\n").c_str(), {});
    EXPECT_EQ(more.List.Malformed(), 7u);
    EXPECT_EQ(more.List.MalformedLines().size(), CheckList::MaxMalformedKept);
}

TEST_F(CheckListTest, AListThatIsNoListIsRefused) {
    EXPECT_EQ(ReadCheckList(Write("empty.md5", "").c_str(), {}).Status,
              ListReadStatus::NoDigestLine);
    EXPECT_EQ(
        ReadCheckList(Write("signed.md5",
                            "# x\n-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n\n"
                            "-----BEGIN PGP SIGNATURE-----\nabc\n-----END PGP SIGNATURE-----\n")
                          .c_str(),
                      {})
            .Status,
        ListReadStatus::NoDigestLine);
    // A folder, a pipe and a device are each told apart from a file that cannot be opened.
    EXPECT_EQ(ReadCheckList(dir.c_str(), {}).Status, ListReadStatus::NotRegular);
    const std::string fifo = dir + "/fifo.md5";
    // Nobody writes to this pipe, so a plain blocking open for reading would wait for ever; the
    // fixture's guard is there for that.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(ReadCheckList(fifo.c_str(), {}).Status, ListReadStatus::NotRegular);
    // This device never reaches an end, so it has to be refused before reading rather than after.
    EXPECT_EQ(ReadCheckList("/dev/zero", {}).Status, ListReadStatus::NotRegular);
    const auto missing = ReadCheckList((dir + "/missing.md5").c_str(), {});
    EXPECT_EQ(missing.Status, ListReadStatus::Unreadable);
    EXPECT_EQ(missing.Error, ENOENT);
    // Root may read a file whatever its mode, so the check would fail there.
    if (::geteuid() != 0) {
        const std::string locked = Write("locked.md5", D + "  a\n");
        ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
        EXPECT_EQ(ReadCheckList(locked.c_str(), {}).Status, ListReadStatus::Unreadable);
    }
}

// The reader says after every piece whether to go on; told no, it gives up what it read.
TEST_F(CheckListTest, StopsWhenToldAndKeepsNothing) {
    // About 800 KB, to need more than one piece: the stop below comes at the second question.
    std::string list;
    for (int i = 0; i < 20000; ++i)
        list += D + "  f" + std::to_string(i) + "\n";
    const std::string path = Write("big.md5", list);
    int says = 0;
    // Answers true once and then false, so lines from the first piece have already been read when
    // the stop comes, and the empty list shows that they were dropped.
    const auto stopped = ReadCheckList(path.c_str(), [&] { return ++says < 2; });
    EXPECT_EQ(stopped.Status, ListReadStatus::Stopped);
    EXPECT_EQ(stopped.List.Count(), 0u);
    const auto whole = ReadCheckList(path.c_str(), [] { return true; });
    ASSERT_EQ(whole.Status, ListReadStatus::Read);
    EXPECT_EQ(whole.List.Count(), 20000u);
    EXPECT_EQ(whole.List.Name(19999), "f19999");
}

TEST_F(CheckListTest, NamesAreTakenInTheListsFolder) {
    const std::string list = dir + "/l.md5";
    // The files must exist before the calls, since the result depends on what is found on disk:
    // the name as written comes first, then the one with its backslashes turned to slashes, and if
    // neither is a file the name stays as written.
    Write("plain", "");
    std::filesystem::create_directory(dir + "/sub");
    Write("sub/win", "");
    Write("back\\slash", "");
    EXPECT_EQ(ListedPath(list, "plain"), dir + "/plain");
    EXPECT_EQ(ListedPath(list, "/etc/hostname"), "/etc/hostname");
    EXPECT_EQ(ListedPath(list, "sub\\win"), dir + "/sub/win") << "a Windows list's folders";
    EXPECT_EQ(ListedPath(list, "back\\slash"), dir + "/back\\slash") << "a name as it stands";
    EXPECT_EQ(ListedPath(list, "gone\\too"), dir + "/gone\\too") << "neither names a file";
    // Turned round, these two would name the list's folder and "sub", which both exist, so finding
    // something there is not enough.
    EXPECT_EQ(ListedPath(list, "\\"), dir + "/\\") << "a folder is not what a name stands for";
    EXPECT_EQ(ListedPath(list, "sub\\"), dir + "/sub\\");
    // Were the whole path converted and not just the name, the search would go to a/b/x/y, which
    // does not exist, and the file would be missed.
    std::filesystem::create_directory(dir + "/a\\b");
    std::filesystem::create_directory(dir + "/a\\b/x");
    Write("a\\b/x/y", "");
    EXPECT_EQ(ListedPath(dir + "/a\\b/l.md5", "x\\y"), dir + "/a\\b/x/y")
        << "the folder's own backslash stays";
}

} // namespace
