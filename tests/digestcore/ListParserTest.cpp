// Lines of digest lists against what they say: the forms the coreutils checkers read and list
// writers write, in every algorithm, and lines that must be skipped.
#include "ListParser.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using digestcore::Algorithm;
using digestcore::Algorithms;
using digestcore::LineKind;
using digestcore::ParseListLine;

namespace {

// D and U are one digest of 16 bytes in lower and upper case; a row that reads U still expects D,
// because Hex writes lower case.
const std::string D = "0123456789abcdef0123456789abcdef";
const std::string U = "0123456789ABCDEF0123456789ABCDEF";
// The untagged rows tell these algorithms apart by length alone: 40 digits here, then 64, 56 and
// 96, against 32 for D.
const std::string Sha1 = "da39a3ee5e6b4b0d3255bfef95601890afd80709";
const std::string Sha256 = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
const std::string Sha224 = std::string(56, 'c');
const std::string Sha384 = std::string(48, '3') + std::string(48, '8');
// Twice 64 digits makes 128, a length SHA-512 and BLAKE2b share, so only a tag or the list's name
// can tell which is meant.
const std::string D128 = Sha256 + Sha256;
const Algorithms Md5 = Algorithm::Md5;
// The answer for 128 untagged digits: a set holding both candidates, which ResolveByListName
// narrows when it can.
const Algorithms Either(Algorithm::Sha512, Algorithm::Blake2b);

// The defaults carry the MD5 rows, which can stop after the name; entries of another algorithm
// must give both the digest and its kinds. Ignored and malformed rows are judged by kind alone.
struct Case {
    const char* what;
    std::string line;
    LineKind kind;
    std::string name = {}; // for entries
    std::string digest = D;
    Algorithms kinds = Md5;
};

// Turns the parsed bytes back into text, so one comparison checks both the bytes and DigestSize: a
// wrong size gives a string of another length. The high half of a byte comes first, as 0xaf gives
// 'a' and then 'f'.
std::string Hex(const digestcore::ListEntry& entry) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string hex;
    for (std::size_t i = 0; i < entry.DigestSize; ++i) {
        hex += Digits[entry.Digest[i] >> 4];
        hex += Digits[entry.Digest[i] & 0x0f];
    }
    return hex;
}

// The rows are built from the strings and sets above when the program starts, in order of
// definition, so this table must stay below them. Blanks decide several rows: a digest and one
// blank is a bare digest, but with two blanks the second one is the name. The zero-byte row gives
// its length, 5, because a string made from the literal alone would end at the zero. The longest
// row is 32 + 2 + 65536 = 65570 bytes.
const Case Cases[] = {
    {"text flag", D + "  a.txt", LineKind::Text, "a.txt"},
    {"binary flag", D + " *a.txt", LineKind::Binary, "a.txt"},
    {"upper-case digest", U + "  a.txt", LineKind::Text, "a.txt"},
    {"one space only", D + " a.txt", LineKind::Text, "a.txt"},
    {"one space, one-byte name that looks like a flag", D + " *", LineKind::Text, "*"},
    {"tab after the digest", D + "\t a.txt", LineKind::Text, "a.txt"},
    {"leading blanks", "  \t" + D + "  a.txt", LineKind::Text, "a.txt"},
    {"name keeps its spaces", D + "   two  spaces ", LineKind::Text, " two  spaces "},
    {"name keeps a star after the flag", D + " **star", LineKind::Binary, "*star"},
    {"plain backslashes are the name's", D + "  dir\\file", LineKind::Text, "dir\\file"},
    {"name with a folder", D + "  sub/dir/f", LineKind::Text, "sub/dir/f"},
    {"absolute name", D + "  /tmp/f", LineKind::Text, "/tmp/f"},
    {"non-UTF-8 name", D + "  caf\xe9", LineKind::Text, "caf\xe9"},
    {"name holding a hash", D + "  #1", LineKind::Text, "#1"},
    {"escaped LF, CR and backslash", "\\" + D + "  a\\nb\\rc\\\\d", LineKind::Text, "a\nb\rc\\d"},
    {"escaped, binary", "\\" + D + " *x\\\\y", LineKind::Binary, "x\\y"},
    {"escaped after leading blanks", " \\" + D + "  a\\nb", LineKind::Text, "a\nb"},
    {"tagged", "MD5 (a.txt) = " + D, LineKind::Tagged, "a.txt"},
    {"tagged, close form", "MD5(a.txt)= " + D, LineKind::Tagged, "a.txt"},
    {"tagged, no spaces at all", "MD5(a.txt)=" + U, LineKind::Tagged, "a.txt"},
    {"tagged name with parentheses and equals", "MD5 (f(1) = x) = " + D, LineKind::Tagged,
     "f(1) = x"},
    {"tagged name with spaces", "MD5 ( a b ) = " + D, LineKind::Tagged, " a b "},
    {"tagged, trailing blanks", "MD5 (a) = " + D + " \t", LineKind::Tagged, "a"},
    {"tagged, escaped", "\\MD5 (a\\nb) = " + D, LineKind::Tagged, "a\nb"},

    {"SHA-1 line", Sha1 + "  a.txt", LineKind::Text, "a.txt", Sha1, Algorithm::Sha1},
    {"SHA-224 line", Sha224 + " *a", LineKind::Binary, "a", Sha224, Algorithm::Sha224},
    {"SHA-256 line", Sha256 + "  a.txt", LineKind::Text, "a.txt", Sha256, Algorithm::Sha256},
    {"SHA-384 line", Sha384 + "  a", LineKind::Text, "a", Sha384, Algorithm::Sha384},
    {"128 digits: either", D128 + "  a.iso", LineKind::Text, "a.iso", D128, Either},
    {"SHA-256, escaped", "\\" + Sha256 + "  a\\nb", LineKind::Text, "a\nb", Sha256,
     Algorithm::Sha256},
    {"tagged SHA1", "SHA1 (a.txt) = " + Sha1, LineKind::Tagged, "a.txt", Sha1, Algorithm::Sha1},
    {"tagged SHA224", "SHA224 (a) = " + Sha224, LineKind::Tagged, "a", Sha224, Algorithm::Sha224},
    {"tagged SHA256", "SHA256 (f.iso) = " + Sha256, LineKind::Tagged, "f.iso", Sha256,
     Algorithm::Sha256},
    {"tagged SHA384", "SHA384 (a) = " + Sha384, LineKind::Tagged, "a", Sha384, Algorithm::Sha384},
    {"tagged SHA512", "SHA512 (a) = " + D128, LineKind::Tagged, "a", D128, Algorithm::Sha512},
    {"tagged BLAKE2b", "BLAKE2b (a) = " + D128, LineKind::Tagged, "a", D128, Algorithm::Blake2b},
    {"OpenSSL 3 SHA2-256", "SHA2-256(a)= " + Sha256, LineKind::Tagged, "a", Sha256,
     Algorithm::Sha256},
    {"OpenSSL 3 SHA2-512", "SHA2-512(a)= " + D128, LineKind::Tagged, "a", D128, Algorithm::Sha512},
    {"old OpenSSL SHA256", "SHA256(a)= " + Sha256, LineKind::Tagged, "a", Sha256,
     Algorithm::Sha256},
    {"OpenSSL BLAKE2B-512", "BLAKE2B-512(a)= " + D128, LineKind::Tagged, "a", D128,
     Algorithm::Blake2b},
    {"tagged SHA256, escaped", "\\SHA256 (a\\nb) = " + Sha256, LineKind::Tagged, "a\nb", Sha256,
     Algorithm::Sha256},
    {"bare MD5 digest", D, LineKind::Bare, "", D},
    {"bare SHA-256 digest, upper case", " " + std::string(64, 'A') + " ", LineKind::Bare, "",
     std::string(64, 'a'), Algorithm::Sha256},
    {"bare digest of 128", D128, LineKind::Bare, "", D128, Either},
    {"digest and a blank, no name", D + " ", LineKind::Bare, "", D},

    {"empty", "", LineKind::Ignored, ""},
    {"blanks", " \t ", LineKind::Ignored, ""},
    {"hash comment", "# made by someone", LineKind::Ignored, ""},
    {"semicolon comment", "; Generated by a checker", LineKind::Ignored, ""},
    {"indented comment", "   ; x", LineKind::Ignored, ""},

    {"tagged MD5 with a SHA-1 digest", "MD5 (a.txt) = " + Sha1, LineKind::Malformed, ""},
    {"tagged SHA256 with a SHA-512 digest", "SHA256 (a) = " + D128, LineKind::Malformed, ""},
    {"cut SHA-256 digest", Sha256.substr(0, 63) + "  a", LineKind::Malformed, ""},
    {"SHA-256 digest one digit long", Sha256 + "0  a", LineKind::Malformed, ""},
    {"digest of no algorithm's length", std::string(80, 'a') + "  a", LineKind::Malformed, ""},
    {"unknown tag", "SHA3-256 (a) = " + Sha256, LineKind::Malformed, ""},
    {"tag in lower case", "sha256 (a) = " + Sha256, LineKind::Malformed, ""},
    {"escaped bare digest", "\\" + D, LineKind::Malformed, ""},
    {"one space, then a name that is a space", D + "  ", LineKind::Text, " "},
    {"31 digits", D.substr(1) + "  a", LineKind::Malformed, ""},
    {"not hexadecimal", "0123456789abcdeg0123456789abcdef  a", LineKind::Malformed, ""},
    {"no blank after the digest", D + "a.txt", LineKind::Malformed, ""},
    {"unknown escape", "\\" + D + "  a\\tb", LineKind::Malformed, ""},
    {"escape cut at the end", "\\" + D + "  a\\", LineKind::Malformed, ""},
    {"zero byte in the name", D + std::string("  a\0b", 5), LineKind::Malformed, ""},
    {"tagged without ')'", "MD5 (a.txt = " + D, LineKind::Malformed, ""},
    {"tagged without '='", "MD5 (a.txt) " + D, LineKind::Malformed, ""},
    {"tagged, empty name", "MD5 () = " + D, LineKind::Malformed, ""},
    {"tagged, junk after the digest", "MD5 (a) = " + D + " x", LineKind::Malformed, ""},
    {"junk", "hello world", LineKind::Malformed, ""},
    {"over 64 KiB", D + "  " + std::string(65536, 'n'), LineKind::Malformed, ""},
};

// Each row goes through the free function as a line on its own; what depends on earlier lines is
// tested with ListCases.
TEST(ListParser, EachLineSaysWhatItSays) {
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.what);
        const auto entry = ParseListLine(c.line);
        EXPECT_EQ(entry.Kind, c.kind);
        // Lines that are no entries are left at the kind: their rows still carry the default
        // digest D, which such a line does not have to produce.
        if (c.kind != LineKind::Ignored && c.kind != LineKind::Malformed) {
            EXPECT_EQ(entry.Name, c.name);
            EXPECT_EQ(Hex(entry), c.digest);
            EXPECT_EQ(entry.Kinds, c.kinds);
        }
    }
}

// The longest line still read is exactly 64 KiB; one byte more is skipped.
TEST(ListParser, SixtyFourKiBIsTheLimit) {
    // The limit covers the whole line, digest and blanks included: the head takes 32 + 2 = 34
    // bytes, which leaves 65536 - 34 = 65502 for the name.
    const std::string head = D + "  ";
    const std::string longest = head + std::string(digestcore::MaxListLineBytes - head.size(), 'n');
    EXPECT_EQ(ParseListLine(longest).Kind, LineKind::Text);
    EXPECT_EQ(ParseListLine(longest + "n").Kind, LineKind::Malformed);
}

// Lines read in order, as one list: what each says may hang on those before it.
struct ListCase {
    const char* what;
    // Must have as many elements as the read list; the test stops at a case where the two differ.
    std::vector<std::string> lines;
    // Per line: its kind and, for entries, its name.
    std::vector<std::pair<LineKind, std::string>> read;
};

// The same line reads differently by what came before. After a first entry with one blank, the
// name starts right behind that blank, so a second blank or a star belongs to it; after one with
// two blanks, a single blank is malformed. In the signed message the headers and the signature
// block are ignored, even the signature line that ends in 32 hexadecimal digits, and a leading "-
// " is dropped before the digest is read. Without the message's opening line, the same armour is
// malformed.
const ListCase ListCases[] = {
    // As the coreutils checkers read it: the first entry's form holds to the end.
    {"md5 -r form to the end",
     {D + " x", D + "  y", D + " *z"},
     {{LineKind::Text, "x"}, {LineKind::Text, " y"}, {LineKind::Text, "*z"}}},
    {"flagged form takes no one-blank line",
     {D + "  x", D + " y", D + " *z"},
     {{LineKind::Text, "x"}, {LineKind::Malformed, ""}, {LineKind::Binary, "z"}}},
    {"tagged lines and comments leave the form open",
     {"# list", "MD5 (t) = " + D, D + " x", D + "  y"},
     {{LineKind::Ignored, ""},
      {LineKind::Tagged, "t"},
      {LineKind::Text, "x"},
      {LineKind::Text, " y"}}},
    {"clear-signed message",
     {"-----BEGIN PGP SIGNED MESSAGE-----", "Hash: SHA256", "", "# Fedora-x.iso: 5 bytes",
      "SHA256 (Fedora-x.iso) = " + Sha256, "- " + Sha256 + "  -dash", "",
      "-----BEGIN PGP SIGNATURE-----", "", "iQIzBAEBCAAdFiEE" + D, "=abcd",
      "-----END PGP SIGNATURE-----"},
     {{LineKind::Ignored, ""},
      {LineKind::Ignored, ""},
      {LineKind::Ignored, ""},
      {LineKind::Ignored, ""},
      {LineKind::Tagged, "Fedora-x.iso"},
      {LineKind::Text, "-dash"},
      {LineKind::Ignored, ""},
      {LineKind::Ignored, ""},
      {LineKind::Ignored, ""},
      {LineKind::Ignored, ""},
      {LineKind::Ignored, ""},
      {LineKind::Ignored, ""}}},
    {"armour lines outside a message are junk",
     {"-----BEGIN PGP SIGNATURE-----", "Hash: SHA256", D + "  a"},
     {{LineKind::Malformed, ""}, {LineKind::Malformed, ""}, {LineKind::Text, "a"}}},
};

TEST(ListParser, LinesOfOneListInOrder) {
    for (const ListCase& c : ListCases) {
        SCOPED_TRACE(c.what);
        // A new parser for each list: one kept across cases would start the next list with the
        // form fixed by the last.
        digestcore::ListParser parser;
        // Asserted before the loop, which indexes read by the line's number and would run past its
        // end if a row were short.
        ASSERT_EQ(c.lines.size(), c.read.size());
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            SCOPED_TRACE(c.lines[i]);
            const auto entry = parser.Parse(c.lines[i]);
            EXPECT_EQ(entry.Kind, c.read[i].first);
            // Checked on every line, unlike in the single-line test, so ignored and malformed
            // lines must leave the name empty.
            EXPECT_EQ(entry.Name, c.read[i].second);
        }
    }
}

// 128 digits that name no algorithm: the list's name breaks the tie when it tells.
TEST(ListParser, ListNameTellsSha512FromBlake2b) {
    // The rows fix what counts as telling: case does not matter, and the folder in
    // /b2sums.d/CHECKSUMS decides nothing. A b2 in the middle, as in x.b2.txt, does not tell
    // either, and a name pointing to another algorithm, such as SHA256SUMS, leaves both
    // candidates.
    const struct {
        const char* name;
        Algorithms kinds;
    } names[] = {
        {"/srv/SHA512SUMS", Algorithm::Sha512},
        {"x.tar.gz.sha512", Algorithm::Sha512},
        {"sha512sum.txt", Algorithm::Sha512},
        {"Sha512Sums", Algorithm::Sha512},
        {"b2sums.txt", Algorithm::Blake2b},
        {"B2SUMS", Algorithm::Blake2b},
        {"x.iso.b2", Algorithm::Blake2b},
        {"BLAKE2SUMS", Algorithm::Blake2b},
        {"blake2b-checksums", Algorithm::Blake2b},
        {"SHA256SUMS", Either},
        {"CHECKSUM", Either},
        {"sums.md5", Either},
        {"/b2sums.d/CHECKSUMS", Either},
        {"x.b2.txt", Either},
    };
    for (const auto& n : names) {
        SCOPED_TRACE(n.name);
        EXPECT_EQ(digestcore::ResolveByListName(n.name, Either), n.kinds);
        // A digest whose length or tag told already stays as it is.
        EXPECT_EQ(digestcore::ResolveByListName(n.name, Algorithm::Sha256),
                  Algorithms(Algorithm::Sha256));
    }
}

// A bare digest carries no name, so the file is derived from the list's own: the folder and one
// algorithm suffix are taken off, whatever the suffix's case, as x.zip.SHA512 gives x.zip.
TEST(ListParser, BareDigestNamesTheFileBesideIt) {
    // An empty target stands for no answer: SHA256SUMS has no suffix, .sha256 has nothing in front
    // of it, and a.sha256.txt ends in something else.
    const struct {
        const char* list;
        const char* target;
    } names[] = {
        {"/d/go1.23.4.linux-amd64.tar.gz.sha256", "go1.23.4.linux-amd64.tar.gz"},
        {"x.zip.SHA512", "x.zip"},
        {"a.sha1", "a"},
        {"a.md5", "a"},
        {"a.b2", "a"},
        {"SHA256SUMS", ""},
        {".sha256", ""},
        {"a.sha256.txt", ""},
    };
    for (const auto& n : names)
        EXPECT_EQ(digestcore::BareDigestTarget(n.list), n.target) << n.list;
}

} // namespace
