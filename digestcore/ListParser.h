// One line of a digest list, read as the coreutils checkers (md5sum -c, sha256sum -c, cksum -c)
// read it and as the common list writers write it: GNU lines, tagged lines of every algorithm,
// a bare digest, and the armour of a clear-signed message around them. Standard C++ only: the
// line is bytes, and so is the name that comes out of it.
#pragma once

#include "Hasher.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace digestcore {

// A line longer than this is never a digest line a writer meant: it is skipped, never kept.
constexpr std::size_t MaxListLineBytes = 65536;

enum class LineKind {
    Text,      // "<digest>  <name>", or one space only between them
    Binary,    // "<digest> *<name>"
    Tagged,    // "SHA256 (<name>) = <digest>", also "SHA2-256(<name>)= <digest>"
    Bare,      // a digest alone, as a file "NAME.sha256" beside NAME holds it
    Ignored,   // blank, a comment starting with '#' or ';', or a clear-signed message's armour
    Malformed, // anything else: a cut digest, junk, a bad escape, no name
};

struct ListEntry {
    LineKind Kind = LineKind::Malformed;
    // The algorithm the tag names, or the digest's length tells: 64 bytes untagged are SHA-512
    // or BLAKE2b, both asked for.
    Algorithms Kinds;
    // The digest's bytes, DigestSize of them, and the name, unescaped (empty for Bare).
    std::size_t DigestSize = 0;
    std::array<unsigned char, MaxDigestBytes> Digest{};
    std::string Name;
};

// The lines of one list, in order: what a line means may hang on the lines before it. A list
// whose first GNU line has one blank between digest and name (as `md5 -r` writes) is read in
// that form to its end, as the coreutils checkers do, so a later "<digest>  y" names " y"; a
// list begun in the flagged form takes no later line of the other. Inside a clear-signed
// message the signed text is read, its dash-escaped lines unescaped, and the armour, its
// headers and the signature are Ignored; the signature is not verified.
class ListParser {
public:
    // `line` without its line end. Leading blanks are skipped; a backslash before the digest
    // (or before the tag) marks a name in which "\\", "\n" and "\r" stand for a backslash, LF
    // and CR, and any other backslash makes the line malformed.
    ListEntry Parse(std::string_view line);

private:
    ListEntry ParseEntry(std::string_view line);
    ListEntry ParsePlain(std::string_view rest, bool escaped);
    enum class Form : unsigned char { Unknown, Flagged, Reversed };
    enum class Armour : unsigned char { Outside, Header, Signed, Signature };
    Form FForm = Form::Unknown;
    Armour FArmour = Armour::Outside;
};

// A line read as the first of its list.
ListEntry ParseListLine(std::string_view line);

// The bytes of a digest of 32, 40, 56, 64, 96 or 128 hexadecimal digits in either case into
// `digest`; their count, or 0 for anything else.
std::size_t ParseHexDigest(std::string_view hex, std::array<unsigned char, MaxDigestBytes>& digest);
// The algorithms a digest of `bytes` bytes may be in; false for no length of theirs.
bool AlgorithmsOfLength(std::size_t bytes, Algorithms& kinds);

// A digest of 128 digits that names no algorithm is SHA-512 or BLAKE2b: the list's name breaks
// the tie when it tells ("SHA512SUMS", "*.sha512", "sha512sum.txt" against "b2sums.txt",
// "*.b2", "BLAKE2*", case ignored); `kinds` as they are otherwise.
Algorithms ResolveByListName(std::string_view listName, Algorithms kinds);

// The file a bare digest in the list `listName` stands for, beside the list: the list's own
// name, without its folder and its ".sha256", ".sha512", ".sha1", ".md5" or ".b2" (case
// ignored); empty when the name ends in none of them.
std::string BareDigestTarget(std::string_view listName);

} // namespace digestcore
