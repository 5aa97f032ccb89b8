#include "HandOverMessage.h"

#include "NameHash.h"

#include <cstdint>
#include <sys/socket.h>
#include <unistd.h>

namespace os {

namespace {

constexpr std::string_view Magic{"KORVANE\x01", 8};

} // namespace

std::optional<std::string> EncodeHandOver(const std::vector<std::string>& names) {
    if (names.empty())
        return std::nullopt;
    std::string payload;
    for (const auto& name : names) {
        if (name.empty() || name.front() != '/' || name.find('\0') != std::string::npos)
            return std::nullopt;
        if (payload.size() + name.size() + 1 > HandOverMaxPayload)
            return std::nullopt;
        payload += name;
        payload += '\0';
    }
    std::string message(Magic);
    const auto size = static_cast<std::uint32_t>(payload.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        message += static_cast<char>((size >> shift) & 0xff);
    return message + payload;
}

std::optional<std::size_t> HandOverPayloadSize(std::string_view header) {
    if (header.size() != HandOverHeaderSize || header.substr(0, Magic.size()) != Magic)
        return std::nullopt;
    std::size_t size = 0;
    for (std::size_t i = Magic.size(); i < HandOverHeaderSize; ++i)
        size = size << 8 | static_cast<unsigned char>(header[i]);
    if (size == 0 || size > HandOverMaxPayload)
        return std::nullopt;
    return size;
}

std::optional<std::vector<std::string>> DecodeHandOverNames(std::string_view payload) {
    if (payload.empty() || payload.back() != '\0')
        return std::nullopt;
    std::vector<std::string> names;
    while (!payload.empty()) {
        const std::size_t end = payload.find('\0');
        const std::string_view name = payload.substr(0, end);
        if (name.empty() || name.front() != '/')
            return std::nullopt;
        names.emplace_back(name);
        payload.remove_prefix(end + 1);
    }
    return names;
}

std::string HandOverSocketName(std::string_view exeName) {
    return "korvane-" + NameHash(exeName) + ".sock";
}

std::string HandOverSocketPath(int folder, std::string_view name) {
    return "/proc/self/fd/" + std::to_string(folder) + "/" + std::string(name);
}

bool PeerIsThisUser(int fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer &&
           peer.uid == ::geteuid();
}

} // namespace os
