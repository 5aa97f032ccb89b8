#include "ListParser.h"

namespace digestcore {

namespace {

constexpr std::size_t HexLength = 32;

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string_view SkipBlanks(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    return s;
}

std::string_view TrimTrailingBlanks(std::string_view s) {
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// The name as it stands, or unescaped; false for an escape md5sum does not write.
bool TakeName(std::string_view raw, bool escaped, std::string& name) {
    name.clear();
    if (!escaped) {
        name.assign(raw);
        return true;
    }
    name.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\') {
            name += raw[i];
            continue;
        }
        if (++i == raw.size())
            return false;
        if (raw[i] == '\\')
            name += '\\';
        else if (raw[i] == 'n')
            name += '\n';
        else if (raw[i] == 'r')
            name += '\r';
        else
            return false;
    }
    return true;
}

ListEntry Malformed() {
    return ListEntry{};
}

// "MD5 (name) = digest" or "MD5(name)= digest", after the "MD5". The name runs to the last
// ')' of the line: a tagged name is never escaped by the writers that tag, so it may hold ')'.
ListEntry ParseTagged(std::string_view rest, bool escaped) {
    if (!rest.empty() && rest.front() == ' ')
        rest.remove_prefix(1);
    if (rest.empty() || rest.front() != '(')
        return Malformed();
    rest.remove_prefix(1);
    const std::size_t close = rest.rfind(')');
    if (close == std::string_view::npos)
        return Malformed();
    std::string_view after = SkipBlanks(rest.substr(close + 1));
    if (after.empty() || after.front() != '=')
        return Malformed();
    after = TrimTrailingBlanks(SkipBlanks(after.substr(1)));
    ListEntry entry;
    entry.Kind = LineKind::Tagged;
    if (!ParseHexDigest(after, entry.Digest) ||
        !TakeName(rest.substr(0, close), escaped, entry.Name))
        return Malformed();
    return entry;
}

// "digest", one blank, then a flag (' ' text, '*' binary) or, as "md5 -r" writes it, the name
// at once; every byte after that is the name's.
ListEntry ParsePlain(std::string_view rest, bool escaped) {
    ListEntry entry;
    if (rest.size() < HexLength + 2 || !IsBlank(rest[HexLength]) ||
        !ParseHexDigest(rest.substr(0, HexLength), entry.Digest))
        return Malformed();
    rest.remove_prefix(HexLength + 1);
    entry.Kind = LineKind::Text;
    if (rest.size() > 1 && (rest.front() == ' ' || rest.front() == '*')) {
        entry.Kind = rest.front() == '*' ? LineKind::Binary : LineKind::Text;
        rest.remove_prefix(1);
    }
    if (!TakeName(rest, escaped, entry.Name))
        return Malformed();
    return entry;
}

} // namespace

bool ParseHexDigest(std::string_view hex, std::array<unsigned char, 16>& digest) {
    if (hex.size() != HexLength)
        return false;
    for (std::size_t i = 0; i < digest.size(); ++i) {
        const int high = HexValue(hex[2 * i]);
        const int low = HexValue(hex[2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        digest[i] = static_cast<unsigned char>(high << 4 | low);
    }
    return true;
}

ListEntry ParseListLine(std::string_view line) {
    if (line.size() > MaxListLineBytes)
        return Malformed();
    std::string_view rest = SkipBlanks(line);
    if (rest.empty() || rest.front() == '#' || rest.front() == ';') {
        ListEntry ignored;
        ignored.Kind = LineKind::Ignored;
        return ignored;
    }
    const bool escaped = rest.front() == '\\';
    if (escaped)
        rest.remove_prefix(1);
    ListEntry entry = rest.substr(0, 3) == "MD5" ? ParseTagged(rest.substr(3), escaped)
                                                 : ParsePlain(rest, escaped);
    // No file has an empty name, nor one holding a zero byte.
    if (entry.Kind != LineKind::Malformed &&
        (entry.Name.empty() || entry.Name.find('\0') != std::string::npos))
        return Malformed();
    return entry;
}

} // namespace digestcore
