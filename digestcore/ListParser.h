// One line of a digest list, read as md5sum -c reads it and as the common list writers write
// it. Standard C++ only: the line is bytes, and so is the name that comes out of it.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace digestcore {

// A line longer than this is never an MD5 line a writer meant: it is skipped, never kept.
constexpr std::size_t MaxListLineBytes = 65536;

enum class LineKind {
    Text,      // "<digest>  <name>", or one space only between them
    Binary,    // "<digest> *<name>"
    Tagged,    // "MD5 (<name>) = <digest>", also "MD5(<name>)= <digest>"
    Ignored,   // blank, or a comment starting with '#' or ';'
    Malformed, // anything else: another digest, junk, a bad escape, no name
};

struct ListEntry {
    LineKind Kind = LineKind::Malformed;
    // For the three MD5 kinds: the 16 bytes the line gives, and the name, unescaped.
    std::array<unsigned char, 16> Digest{};
    std::string Name;
};

// `line` without its line end. Leading blanks are skipped; a backslash before the digest (or
// before "MD5") marks a name in which "\\", "\n" and "\r" stand for a backslash, LF and CR,
// and any other backslash makes the line malformed.
ListEntry ParseListLine(std::string_view line);

// The 16 bytes of 32 hexadecimal digits in either case; false for anything else.
bool ParseHexDigest(std::string_view hex, std::array<unsigned char, 16>& digest);

} // namespace digestcore
