// What travels on the hand-over channel and where the channel lives. The tests use it to speak
// to the channel as a later start, or anybody else, would.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace os {

// A message: the 8 bytes "KORVANE" 0x02, the payload's length as 4 bytes big-endian, then the
// payload: the kind of batch as one byte ('D' digest the names, 'C' check them as lists), the
// activation token and a zero byte, then every name followed by a zero byte. The first version
// ("KORVANE" 0x01, names alone) could not say the kind: a copy that speaks it refuses this one
// at its first bytes, so it never digests a list it was asked to check, and the later start
// then shows the notice. The reply that says the names were taken is HandOverTaken; anything
// refused is answered by closing the connection.
constexpr std::size_t HandOverHeaderSize = 12;
constexpr std::size_t HandOverMaxPayload = std::size_t{8} << 20;
// A desktop's activation tokens are a few dozen bytes; a longer one is not passed on.
constexpr std::size_t HandOverMaxToken = 4096;
constexpr std::string_view HandOverTaken = "taken\n";
// Connections the running copy keeps open at once; one more is closed unread until one ends.
constexpr int HandOverMaxConnections = 8;

// 'R' walks each name as a folder and digests every file below it. A copy that does not know a
// kind refuses the message, as it refuses another version, and the later start shows the notice.
enum class HandOverKind : char { Digest = 'D', Check = 'C', Folder = 'R' };

struct HandOverRequest {
    HandOverKind Kind = HandOverKind::Digest;
    // What lets the running copy's window come to the front under the desktop's rules
    // (XDG_ACTIVATION_TOKEN, DESKTOP_STARTUP_ID); may be empty.
    std::string ActivationToken;
    // Absolute paths, as bytes.
    std::vector<std::string> Names;
    bool operator==(const HandOverRequest&) const = default;
};

// The message carrying `request`; nullopt when a name is empty, relative or holds a zero byte,
// when there are none, when the token holds a zero byte or passes HandOverMaxToken, or when the
// payload would pass HandOverMaxPayload.
std::optional<std::string> EncodeHandOver(const HandOverRequest& request);
// The payload length that a message's first HandOverHeaderSize bytes announce; nullopt when
// they are not a header of this version or announce an empty or oversized payload.
std::optional<std::size_t> HandOverPayloadSize(std::string_view header);
// The request of a payload; nullopt unless the kind is known, the token ends with a zero byte
// within its bound, and every name is absolute and ends with a zero byte.
std::optional<HandOverRequest> DecodeHandOver(std::string_view payload);

// The channel's file name in the user's own folder: "korvane-" + the hash of the executable's
// path + ".sock", beside the single-instance lock of the same executable.
std::string HandOverSocketName(std::string_view exeName);
// The path under which the socket `name` in the open folder `folder` is bound or reached:
// through the folder's descriptor, so it is the folder that was checked, and short however
// long the folder's own path is (a socket path holds at most 107 bytes).
std::string HandOverSocketPath(int folder, std::string_view name);
// The other end of the connected socket `fd` runs as this process's effective user.
bool PeerIsThisUser(int fd);

} // namespace os
