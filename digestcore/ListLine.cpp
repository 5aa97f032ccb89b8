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

} // namespace

std::string ListLine(const std::string& digest, const std::string& path) {
    const std::string name = path.substr(path.rfind('/') + 1);
    if (name.find_first_of("\r\n") == std::string::npos)
        return digest + "  " + name + "\r\n";
    return "\\" + digest + "  " + EscapedName(name) + "\r\n";
}

} // namespace digestcore
