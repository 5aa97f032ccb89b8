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
    if (name.find_first_of("\r\n") == std::string::npos)
        return digest + "  " + name + "\r\n";
    return "\\" + digest + "  " + EscapedName(name) + "\r\n";
}

} // namespace

std::string ListLine(const std::string& digest, const std::string& path) {
    return Line(digest, path.substr(path.rfind('/') + 1));
}

std::string ListLine(const std::string& digest, const std::string& path,
                     const std::string& listFolder) {
    const std::string prefix =
        listFolder.empty() || listFolder.back() != '/' ? listFolder + "/" : listFolder;
    const bool below = path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0 &&
                       path[prefix.size()] != '/';
    if (!below || path.find('/', prefix.size()) == std::string::npos)
        return ListLine(digest, path);
    return Line(digest, path.substr(prefix.size()));
}

} // namespace digestcore
