#include "HandOverMessage.h"

#include "NameHash.h"

#include <cstdint>
#include <sys/socket.h>
#include <unistd.h>

namespace os {

namespace {

constexpr std::string_view Magic{"KORVANE\x02", 8};

bool ValidName(std::string_view name) {
    return !name.empty() && name.front() == '/' && name.find('\0') == std::string_view::npos;
}

} // namespace

std::optional<std::string> EncodeHandOver(const HandOverRequest& request) {
    if (request.Names.empty() || request.ActivationToken.size() > HandOverMaxToken ||
        request.ActivationToken.find('\0') != std::string::npos)
        return std::nullopt;
    std::string payload(1, static_cast<char>(request.Kind));
    payload += request.ActivationToken;
    payload += '\0';
    for (const auto& name : request.Names) {
        if (!ValidName(name) || payload.size() + name.size() + 1 > HandOverMaxPayload)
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

std::optional<HandOverRequest> DecodeHandOver(std::string_view payload) {
    HandOverRequest request;
    if (payload.empty())
        return std::nullopt;
    const char kind = payload.front();
    if (kind != static_cast<char>(HandOverKind::Digest) &&
        kind != static_cast<char>(HandOverKind::Check) &&
        kind != static_cast<char>(HandOverKind::Folder))
        return std::nullopt;
    request.Kind = static_cast<HandOverKind>(kind);
    payload.remove_prefix(1);
    const std::size_t tokenEnd = payload.find('\0');
    if (tokenEnd == std::string_view::npos || tokenEnd > HandOverMaxToken)
        return std::nullopt;
    request.ActivationToken = payload.substr(0, tokenEnd);
    payload.remove_prefix(tokenEnd + 1);
    if (payload.empty() || payload.back() != '\0')
        return std::nullopt;
    while (!payload.empty()) {
        const std::size_t end = payload.find('\0');
        const std::string_view name = payload.substr(0, end);
        if (!ValidName(name))
            return std::nullopt;
        request.Names.emplace_back(name);
        payload.remove_prefix(end + 1);
    }
    return request;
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
