#include "ListParser.h"

#include <algorithm>
#include <cctype>

namespace digestcore {

namespace {

// The tags the coreutils tools write with --tag, and those of OpenSSL's dgst, old and new.
struct Tag {
    std::string_view text;
    Algorithm algorithm;
};
constexpr Tag Tags[] = {
    {"MD5", Algorithm::Md5},
    {"SHA1", Algorithm::Sha1},
    {"SHA224", Algorithm::Sha224},
    {"SHA256", Algorithm::Sha256},
    {"SHA384", Algorithm::Sha384},
    {"SHA512", Algorithm::Sha512},
    {"SHA2-224", Algorithm::Sha224},
    {"SHA2-256", Algorithm::Sha256},
    {"SHA2-384", Algorithm::Sha384},
    {"SHA2-512", Algorithm::Sha512},
    {"BLAKE2b", Algorithm::Blake2b},
    {"BLAKE2b-512", Algorithm::Blake2b},
    {"BLAKE2B-512", Algorithm::Blake2b},
};

constexpr std::string_view SignedBegin = "-----BEGIN PGP SIGNED MESSAGE-----";
constexpr std::string_view SignatureBegin = "-----BEGIN PGP SIGNATURE-----";
constexpr std::string_view SignatureEnd = "-----END PGP SIGNATURE-----";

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

std::string Lower(std::string_view s) {
    std::string lower(s);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// The name as it stands, or unescaped; false for an escape the writers do not write.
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

ListEntry Ignored() {
    ListEntry ignored;
    ignored.Kind = LineKind::Ignored;
    return ignored;
}

// The tag at the line's start, followed by " (" or "(": its algorithm and what follows it.
const Tag* FindTag(std::string_view rest, std::string_view& after) {
    const std::size_t open = rest.find('(');
    if (open == std::string_view::npos)
        return nullptr;
    std::string_view text = rest.substr(0, open);
    if (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    for (const Tag& tag : Tags)
        if (tag.text == text) {
            after = rest.substr(open);
            return &tag;
        }
    return nullptr;
}

// "(name) = digest" or "(name)= digest", after the tag. The name runs to the last ')' of the
// line: a tagged name is never escaped by the writers that tag, so it may hold ')'.
ListEntry ParseTagged(Algorithm algorithm, std::string_view rest, bool escaped) {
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
    entry.Kinds = algorithm;
    entry.DigestSize = ParseHexDigest(after, entry.Digest);
    if (entry.DigestSize != DigestBytes(algorithm) ||
        !TakeName(rest.substr(0, close), escaped, entry.Name))
        return Malformed();
    return entry;
}

// The hexadecimal digits at the start of `rest`.
std::size_t HexRun(std::string_view rest) {
    std::size_t length = 0;
    while (length < rest.size() && HexValue(rest[length]) >= 0)
        ++length;
    return length;
}

} // namespace

bool AlgorithmsOfLength(std::size_t bytes, Algorithms& kinds) {
    switch (bytes) {
    case 16:
        kinds = Algorithm::Md5;
        return true;
    case 20:
        kinds = Algorithm::Sha1;
        return true;
    case 28:
        kinds = Algorithm::Sha224;
        return true;
    case 32:
        kinds = Algorithm::Sha256;
        return true;
    case 48:
        kinds = Algorithm::Sha384;
        return true;
    case 64:
        kinds = Algorithms(Algorithm::Sha512, Algorithm::Blake2b);
        return true;
    default:
        return false;
    }
}

std::size_t ParseHexDigest(std::string_view hex,
                           std::array<unsigned char, MaxDigestBytes>& digest) {
    Algorithms kinds;
    if (hex.size() % 2 != 0 || !AlgorithmsOfLength(hex.size() / 2, kinds))
        return 0;
    for (std::size_t i = 0; i < hex.size() / 2; ++i) {
        const int high = HexValue(hex[2 * i]);
        const int low = HexValue(hex[2 * i + 1]);
        if (high < 0 || low < 0)
            return 0;
        digest[i] = static_cast<unsigned char>(high << 4 | low);
    }
    return hex.size() / 2;
}

ListEntry ListParser::Parse(std::string_view line) {
    const std::string_view trimmed = TrimTrailingBlanks(line);
    switch (FArmour) {
    case Armour::Outside:
        if (trimmed == SignedBegin) {
            FArmour = Armour::Header;
            return Ignored();
        }
        return ParseEntry(line);
    case Armour::Header:
        // "Hash: SHA256" and the like, up to the blank line before the signed text.
        if (trimmed.empty())
            FArmour = Armour::Signed;
        return Ignored();
    case Armour::Signed:
        if (trimmed == SignatureBegin) {
            FArmour = Armour::Signature;
            return Ignored();
        }
        // A signed line that began with '-' is given with "- " before it.
        return ParseEntry(line.substr(0, 2) == "- " ? line.substr(2) : line);
    case Armour::Signature:
        if (trimmed == SignatureEnd)
            FArmour = Armour::Outside;
        return Ignored();
    }
    return Malformed();
}

ListEntry ListParser::ParseEntry(std::string_view line) {
    if (line.size() > MaxListLineBytes)
        return Malformed();
    std::string_view rest = SkipBlanks(line);
    if (rest.empty() || rest.front() == '#' || rest.front() == ';')
        return Ignored();
    const bool escaped = rest.front() == '\\';
    if (escaped)
        rest.remove_prefix(1);
    ListEntry entry;
    std::string_view tagged;
    if (const Tag* tag = FindTag(rest, tagged))
        entry = ParseTagged(tag->algorithm, tagged, escaped);
    else
        entry = ParsePlain(rest, escaped);
    // No file has an empty name, nor one holding a zero byte.
    if ((entry.Kind != LineKind::Malformed && entry.Kind != LineKind::Bare && entry.Name.empty()) ||
        entry.Name.find('\0') != std::string::npos)
        return Malformed();
    return entry;
}

// "digest", one blank, then a flag (' ' text, '*' binary) and the name; or, in a list read in
// the form `md5 -r` writes, the name at once. Every byte after that is the name's. A digest
// alone is Bare.
ListEntry ListParser::ParsePlain(std::string_view rest, bool escaped) {
    ListEntry entry;
    const std::size_t digits = HexRun(rest);
    entry.DigestSize = ParseHexDigest(rest.substr(0, digits), entry.Digest);
    if (entry.DigestSize == 0)
        return Malformed();
    AlgorithmsOfLength(entry.DigestSize, entry.Kinds);
    rest.remove_prefix(digits);
    // "<digest> " is no name line; "<digest>  " is one for the name " ".
    if (!escaped && rest.size() < 2 && TrimTrailingBlanks(rest).empty()) {
        entry.Kind = LineKind::Bare;
        return entry;
    }
    if (rest.size() < 2 || !IsBlank(rest.front()))
        return Malformed();
    rest.remove_prefix(1);
    entry.Kind = LineKind::Text;
    const bool flagged = rest.size() > 1 && (rest.front() == ' ' || rest.front() == '*');
    if (!flagged) {
        if (FForm == Form::Flagged)
            return Malformed();
        FForm = Form::Reversed;
    } else if (FForm != Form::Reversed) {
        FForm = Form::Flagged;
        entry.Kind = rest.front() == '*' ? LineKind::Binary : LineKind::Text;
        rest.remove_prefix(1);
    }
    if (!TakeName(rest, escaped, entry.Name))
        return Malformed();
    return entry;
}

ListEntry ParseListLine(std::string_view line) {
    ListParser parser;
    return parser.Parse(line);
}

Algorithms ResolveByListName(std::string_view listName, Algorithms kinds) {
    if (kinds != Algorithms(Algorithm::Sha512, Algorithm::Blake2b))
        return kinds;
    const std::string name = Lower(listName.substr(listName.rfind('/') + 1));
    const auto endsWith = [&](std::string_view end) { return name.ends_with(end); };
    if (name.find("sha512") != std::string::npos)
        return Algorithm::Sha512;
    if (name.starts_with("b2sum") || name.find("blake2") != std::string::npos || endsWith(".b2"))
        return Algorithm::Blake2b;
    return kinds;
}

std::string BareDigestTarget(std::string_view listName) {
    listName = listName.substr(listName.rfind('/') + 1);
    const std::string lower = Lower(listName);
    for (const std::string_view end : {".sha256", ".sha512", ".sha1", ".md5", ".b2"})
        if (lower.size() > end.size() && lower.ends_with(end))
            return std::string(listName.substr(0, listName.size() - end.size()));
    return std::string();
}

} // namespace digestcore
