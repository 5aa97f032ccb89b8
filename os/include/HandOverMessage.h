// What travels on the hand-over channel and where the channel lives. The tests use it to speak
// to the channel as a later start, or anybody else, would.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace os {

// A hand-over carries the names of one later start on one connection, in as many frames as
// they need. A frame: the 8 bytes "KORVANE" 0x04, the payload's length as 4 bytes big-endian,
// then the payload: 'M' when more frames of the same hand-over follow or 'E' for its last one,
// the kind of batch as one byte ('D' digest the names, 'C' check them as lists), the algorithm
// to digest in as the command line names it ("sha256", or nothing for the running copy's own
// choice) and a zero byte, the activation token and a zero byte, then each name followed by a
// zero byte. Every frame repeats the kind, the algorithm and the token, and holds whole names,
// at least one. Version 0x01 (one message, names alone) could not say the kind, 0x02 (one
// message with a kind, so at most HandOverMaxPayload bytes of names) lost every name of a start
// that had more, and 0x03 could not say the algorithm: a copy that speaks an older version
// refuses this one at its first bytes, and the later start then tells the user its names were
// not passed on, rather than have them digested in another algorithm than it asked for. The reply
// that says the names were taken, HandOverTaken, comes once after the last frame, so the running
// copy takes a start's names together or none of them; anything refused is answered by closing the
// connection.
constexpr std::size_t HandOverHeaderSize = 12;
// The most a frame's payload holds.
constexpr std::size_t HandOverMaxPayload = std::size_t{8} << 20;
// The most the payloads of one hand-over hold together: far beyond what a command line can
// name (100,000 names of 4 KiB each are 400 MiB), and a bound on what a running copy keeps for
// one connection.
constexpr std::size_t HandOverMaxTotal = std::size_t{1} << 30;
// A desktop's activation tokens are a few dozen bytes; a longer one is not passed on.
constexpr std::size_t HandOverMaxToken = 4096;
constexpr std::string_view HandOverTaken = "taken\n";
// Connections the running copy keeps open at once; one more is closed unread until one ends.
constexpr int HandOverMaxConnections = 8;

// What a later start asks for. A new kind needs a letter here, a place in HandOverKinds, and
// its handling where the running copy takes the names (a switch over the kinds, which the
// compiler checks for a missing case). 'R' walks each name as a folder and digests every file
// below it. A copy that does not know a kind refuses the message, as it refuses another
// version, and the later start says that its names were not passed on.
enum class HandOverKind : char { Digest = 'D', Check = 'C', Folder = 'R' };
constexpr HandOverKind HandOverKinds[] = {HandOverKind::Digest, HandOverKind::Check,
                                          HandOverKind::Folder};

// The algorithms a later start may ask for by name. A copy refuses a name it does not know,
// as it refuses an unknown kind.
constexpr std::string_view HandOverDigests[] = {"md5", "sha1", "sha256", "sha512", "blake2b"};

struct HandOverRequest {
    HandOverKind Kind = HandOverKind::Digest;
    // One of HandOverDigests, or empty: the running copy digests in the algorithm it has.
    std::string Digest;
    // What lets the running copy's window come to the front under the desktop's rules
    // (XDG_ACTIVATION_TOKEN, DESKTOP_STARTUP_ID); may be empty.
    std::string ActivationToken;
    // Absolute paths, as bytes.
    std::vector<std::string> Names;
    bool operator==(const HandOverRequest&) const = default;
};

// Where the frames of `request` end: for each frame in order, the index past its last name,
// with frames of at most `maxPayload` bytes of payload. nullopt when the request cannot travel:
// no names, a name that is empty, relative, holds a zero byte or does not fit in a frame of its
// own, an algorithm not among HandOverDigests, a token that holds a zero byte or passes
// HandOverMaxToken, or payloads that pass HandOverMaxTotal together.
std::optional<std::vector<std::size_t>> SplitHandOver(const HandOverRequest& request,
                                                      std::size_t maxPayload = HandOverMaxPayload);
// The frame that carries the names from index `begin` to `end` of `request`, as SplitHandOver
// found them; `last` for the hand-over's last frame.
std::string EncodeHandOverFrame(const HandOverRequest& request, std::size_t begin, std::size_t end,
                                bool last);
// Every frame of `request` one after the other, as they travel; nullopt as for SplitHandOver.
std::optional<std::string> EncodeHandOver(const HandOverRequest& request,
                                          std::size_t maxPayload = HandOverMaxPayload);

// The payload length that a frame's first HandOverHeaderSize bytes announce; nullopt when they
// are not a header of this version or announce an empty or oversized payload.
std::optional<std::size_t> HandOverPayloadSize(std::string_view header);

struct HandOverFrame {
    bool Last = false;
    HandOverRequest Part; // the frame's kind, algorithm, token and names
    bool operator==(const HandOverFrame&) const = default;
};
// The frame of a payload; nullopt unless it says whether more follow, the kind is known, the
// algorithm is empty or known and ends with a zero byte, the token ends with a zero byte within
// its bound, and there are names, each absolute and ending with a zero byte.
std::optional<HandOverFrame> DecodeHandOverFrame(std::string_view payload);

// The running copy's side of one connection: takes its bytes as they arrive and joins the
// frames into the request of one later start.
class THandOverReader {
public:
    enum class TState { Reading, Whole, Refused };
    // How many bytes Add may be given next: never past the end of the frame being read, so no
    // byte that follows the last frame is taken.
    std::size_t Wanted() const { return FWanted - FFrame.size(); }
    // Takes `bytes`, at most Wanted() of them, and says where the hand-over stands: Refused for
    // a frame that is not well formed, or whose kind, algorithm or token differs from the first
    // frame's,
    // or payloads past HandOverMaxTotal; Whole once the last frame is in.
    TState Add(std::string_view bytes);
    TState State() const { return FState; }
    // The names of every frame in order, with the kind, algorithm and token; whole once State()
    // is Whole.
    const HandOverRequest& Request() const { return FRequest; }

private:
    TState TakeFrame();

    std::string FFrame;
    std::size_t FWanted = HandOverHeaderSize;
    bool FHeaderRead = false;
    std::size_t FTotal = 0;
    std::size_t FFrames = 0;
    HandOverRequest FRequest;
    TState FState = TState::Reading;
};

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
