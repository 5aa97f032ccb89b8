// What travels on the hand-over channel and where the channel lives. The tests use it to speak
// to the channel as a later start, or anybody else, would.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace os {

// A message: the 8 bytes "KORVANE" 0x01, the payload's length as 4 bytes big-endian, then the
// payload: every name followed by a zero byte. The reply that says the names were taken is
// HandOverTaken; anything refused is answered by closing the connection.
constexpr std::size_t HandOverHeaderSize = 12;
constexpr std::size_t HandOverMaxPayload = std::size_t{8} << 20;
constexpr std::string_view HandOverTaken = "taken\n";
// Connections the running copy keeps open at once; one more is closed unread until one ends.
constexpr int HandOverMaxConnections = 8;

// The message carrying `names`; nullopt when a name is empty, relative or holds a zero byte,
// when there are none, or when the payload would pass HandOverMaxPayload.
std::optional<std::string> EncodeHandOver(const std::vector<std::string>& names);
// The payload length that a message's first HandOverHeaderSize bytes announce; nullopt when
// they are not a header or announce an empty or oversized payload.
std::optional<std::size_t> HandOverPayloadSize(std::string_view header);
// The names of a payload; nullopt unless every name is absolute and ends with a zero byte.
std::optional<std::vector<std::string>> DecodeHandOverNames(std::string_view payload);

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
