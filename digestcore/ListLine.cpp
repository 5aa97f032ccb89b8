/*
 * Builds the lines of digest lists in two dialects, which differ in their line end and in when a
 * name is escaped. Both ListLine overloads choose a name, bare or relative to the list's folder,
 * and pass it to Line, which ends in CR LF; ToolListLine takes the name as given and ends in LF.
 */
#include "DigestCore.h"

namespace digestcore {

namespace {

std::string EscapedName(const std::string& name) {
    std::string escaped;
    for (const char c : name) {
        if (c == '\\')
            escaped += "\\\\";
        else if (c == '\n')
            escaped += "\\n";
        else if (c == '\r')
            escaped += "\\r";
        else
            escaped += c;
    }
    return escaped;
}

// The line naming the file `name`, which may hold '/'.
std::string Line(const std::string& digest, const std::string& name) {
    // A backslash alone does not bring on escaping here: a\b is written as it stands, without the
    // leading mark.
    if (name.find_first_of("\r\n") == std::string::npos)
        return digest + "  " + name + "\r\n";
    return "\\" + digest + "  " + EscapedName(name) + "\r\n";
}

std::string BareName(const std::string& path) {
    // Without a '/', rfind gives npos, and npos + 1 wraps to 0: the whole path is the name.
    return path.substr(path.rfind('/') + 1);
}

// The tag of the coreutils tools' --tag lines.
std::string_view CoreutilsTag(Algorithm algorithm) {
    switch (algorithm) {
    case Algorithm::Md5:
        return "MD5";
    case Algorithm::Sha1:
        return "SHA1";
    case Algorithm::Sha224:
        return "SHA224";
    case Algorithm::Sha256:
        return "SHA256";
    case Algorithm::Sha384:
        return "SHA384";
    case Algorithm::Sha512:
        return "SHA512";
    case Algorithm::Blake2b:
        break;
    }
    return "BLAKE2b";
}

} // namespace

std::string ListLine(const std::string& digest, const std::string& path) {
    return Line(digest, BareName(path));
}

std::string ListLine(const std::string& digest, const std::string& path,
                     const std::string& listFolder) {
    return Line(digest, ListedName(path, listFolder));
}

std::string ListedName(const std::string& path, const std::optional<std::string>& listFolder) {
    if (!listFolder)
        return BareName(path);
    // The closing '/' keeps siblings out: with the folder /p, /pq/x is not below /p/, while /p/a/x
    // gives a/x.
    const std::string prefix =
        listFolder->empty() || listFolder->back() != '/' ? *listFolder + "/" : *listFolder;
    const bool below = path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0 &&
                       path[prefix.size()] != '/';
    if (!below || path.find('/', prefix.size()) == std::string::npos)
        return BareName(path);
    return path.substr(prefix.size());
}

std::string ToolListLine(Algorithm algorithm, bool tagged, const std::string& digest,
                         const std::string& name) {
    // Unlike in Line, a backslash alone is enough: a\b becomes a\\b, and the mark goes before the
    // whole line, ahead of a tag.
    const bool escaped = name.find_first_of("\\\r\n") != std::string::npos;
    const std::string listed = escaped ? EscapedName(name) : name;
    const std::string line =
        tagged ? std::string(CoreutilsTag(algorithm)) + " (" + listed + ") = " + digest + "\n"
               : digest + "  " + listed + "\n";
    return escaped ? "\\" + line : line;
}

} // namespace digestcore
