/*
 * Turns a later start's request into framed bytes, rebuilds the request from those bytes on the
 * other side, and names the socket where the two meet. To send, SplitHandOver checks the request
 * and picks where frames end, and EncodeHandOverFrame then writes each range without checking
 * anything, so it depends on that earlier call. To receive, THandOverReader gathers a header,
 * learns the payload's length from HandOverPayloadSize, gathers the payload and passes it to
 * DecodeHandOverFrame, then starts on the next header.
 */
#include "HandOverMessage.h"

#include "NameHash.h"

#include <cstdint>
#include <sys/socket.h>
#include <unistd.h>

namespace os {

namespace {

// A hex digit written straight after \x04 would be absorbed into the escape; the length of 8
// leaves out the literal's closing zero byte.
constexpr std::string_view Magic{"KORVANE\x04", 8};
constexpr char More = 'M';
constexpr char Last = 'E';

bool ValidName(std::string_view name) {
    return !name.empty() && name.front() == '/' && name.find('\0') == std::string_view::npos;
}

bool KnownKind(char kind) {
    for (const HandOverKind known : HandOverKinds)
        if (kind == static_cast<char>(known))
            return true;
    return false;
}

bool KnownDigest(std::string_view digest) {
    if (digest.empty())
        return true;
    for (const std::string_view known : HandOverDigests)
        if (digest == known)
            return true;
    return false;
}

// The bytes every frame of `request` spends before its names: the flag, the kind, the
// algorithm, the token, and the zero bytes after the two.
std::size_t FrameOverhead(const HandOverRequest& request) {
    return 4 + request.Digest.size() + request.ActivationToken.size();
}

// The text up to the next zero byte, at most `bound` bytes, taken off the front of `payload`;
// nullopt when no zero byte ends it in time.
std::optional<std::string_view> TakeField(std::string_view& payload, std::size_t bound) {
    const std::size_t end = payload.find('\0');
    // A field of exactly `bound` bytes still passes, and on failure `payload` is left as it was.
    if (end == std::string_view::npos || end > bound)
        return std::nullopt;
    const std::string_view field = payload.substr(0, end);
    payload.remove_prefix(end + 1);
    return field;
}

} // namespace

std::optional<std::vector<std::size_t>> SplitHandOver(const HandOverRequest& request,
                                                      std::size_t maxPayload) {
    if (request.Names.empty() || request.ActivationToken.size() > HandOverMaxToken ||
        request.ActivationToken.find('\0') != std::string::npos ||
        !KnownKind(static_cast<char>(request.Kind)) || !KnownDigest(request.Digest))
        return std::nullopt;
    const std::size_t overhead = FrameOverhead(request);
    std::vector<std::size_t> ends;
    std::size_t frame = overhead; // the payload of the frame being filled
    std::size_t total = 0;
    for (std::size_t i = 0; i < request.Names.size(); ++i) {
        const std::string& name = request.Names[i];
        // A name that passes here fits in a fresh frame, so the step below never closes a frame
        // without names.
        if (!ValidName(name) || overhead + name.size() + 1 > maxPayload)
            return std::nullopt;
        // With an overhead of 4, `maxPayload` 24 and three 8-byte names, two names bring the frame
        // to 22; the third would make 31, so 2 is pushed, the frame restarts at 4, and the result
        // is {2, 3}.
        if (frame + name.size() + 1 > maxPayload) {
            ends.push_back(i);
            total += frame;
            frame = overhead;
        }
        frame += name.size() + 1;
    }
    ends.push_back(request.Names.size());
    total += frame;
    if (total > HandOverMaxTotal)
        return std::nullopt;
    return ends;
}

std::string EncodeHandOverFrame(const HandOverRequest& request, std::size_t begin, std::size_t end,
                                bool last) {
    // Braces make this a string of two characters; parentheses would read the first as a repeat
    // count.
    std::string payload{last ? Last : More, static_cast<char>(request.Kind)};
    payload += request.Digest;
    payload += '\0';
    payload += request.ActivationToken;
    payload += '\0';
    for (std::size_t i = begin; i < end; ++i) {
        payload += request.Names[i];
        payload += '\0';
    }
    std::string frame(Magic);
    // SplitHandOver's limit of 1 GiB keeps this within 32 bits; 300 bytes travel as 00 00 01 2c.
    const auto size = static_cast<std::uint32_t>(payload.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        frame += static_cast<char>((size >> shift) & 0xff);
    return frame + payload;
}

std::optional<std::string> EncodeHandOver(const HandOverRequest& request, std::size_t maxPayload) {
    const auto ends = SplitHandOver(request, maxPayload);
    if (!ends)
        return std::nullopt;
    std::string stream;
    std::size_t begin = 0;
    for (const std::size_t end : *ends) {
        stream += EncodeHandOverFrame(request, begin, end, end == request.Names.size());
        begin = end;
    }
    return stream;
}

std::optional<std::size_t> HandOverPayloadSize(std::string_view header) {
    if (header.size() != HandOverHeaderSize || header.substr(0, Magic.size()) != Magic)
        return std::nullopt;
    std::size_t size = 0;
    // Without the unsigned cast, a byte of 0x80 or more could sign-extend and corrupt the length.
    for (std::size_t i = Magic.size(); i < HandOverHeaderSize; ++i)
        size = size << 8 | static_cast<unsigned char>(header[i]);
    if (size == 0 || size > HandOverMaxPayload)
        return std::nullopt;
    return size;
}

std::optional<HandOverFrame> DecodeHandOverFrame(std::string_view payload) {
    if (payload.size() < 2 || (payload[0] != More && payload[0] != Last) || !KnownKind(payload[1]))
        return std::nullopt;
    HandOverFrame frame;
    frame.Last = payload[0] == Last;
    frame.Part.Kind = static_cast<HandOverKind>(payload[1]);
    payload.remove_prefix(2);
    const std::optional<std::string_view> digest = TakeField(payload, payload.size());
    if (!digest || !KnownDigest(*digest))
        return std::nullopt;
    frame.Part.Digest = *digest;
    const std::optional<std::string_view> token = TakeField(payload, HandOverMaxToken);
    if (!token)
        return std::nullopt;
    frame.Part.ActivationToken = *token;
    // A closing zero byte guarantees that each find below succeeds; two zero bytes in a row give
    // an empty name, which ValidName refuses.
    if (payload.empty() || payload.back() != '\0')
        return std::nullopt;
    while (!payload.empty()) {
        const std::size_t end = payload.find('\0');
        const std::string_view name = payload.substr(0, end);
        if (!ValidName(name))
            return std::nullopt;
        frame.Part.Names.emplace_back(name);
        payload.remove_prefix(end + 1);
    }
    return frame;
}

THandOverReader::TState THandOverReader::Add(std::string_view bytes) {
    if (FState != TState::Reading)
        return FState;
    if (bytes.size() > Wanted())
        return FState = TState::Refused;
    FFrame.append(bytes);
    if (FFrame.size() < FWanted)
        return FState;
    if (FHeaderRead)
        return FState = TakeFrame();
    const auto payload = HandOverPayloadSize(FFrame);
    // FTotal never passes HandOverMaxTotal, so the subtraction cannot wrap; an oversized length is
    // refused before any of its payload is buffered.
    if (!payload || *payload > HandOverMaxTotal - FTotal)
        return FState = TState::Refused;
    FTotal += *payload;
    // The header stays in FFrame, so for a 300-byte payload FWanted becomes 312 and Wanted() gives
    // 300.
    FWanted += *payload;
    FHeaderRead = true;
    return FState;
}

THandOverReader::TState THandOverReader::TakeFrame() {
    auto frame = DecodeHandOverFrame(std::string_view(FFrame).substr(HandOverHeaderSize));
    // The decoded frame owns its strings, so the buffer can be reset for the next header.
    FFrame.clear();
    FWanted = HandOverHeaderSize;
    FHeaderRead = false;
    if (!frame)
        return TState::Refused;
    if (FFrames++ == 0) {
        FRequest.Kind = frame->Part.Kind;
        FRequest.Digest = frame->Part.Digest;
        FRequest.ActivationToken = frame->Part.ActivationToken;
    } else if (frame->Part.Kind != FRequest.Kind || frame->Part.Digest != FRequest.Digest ||
               frame->Part.ActivationToken != FRequest.ActivationToken) {
        return TState::Refused;
    }
    for (std::string& name : frame->Part.Names)
        FRequest.Names.push_back(std::move(name));
    return frame->Last ? TState::Whole : TState::Reading;
}

std::string HandOverSocketName(std::string_view exeName) {
    return "korvane-" + NameHash(exeName) + ".sock";
}

std::string HandOverSocketPath(int folder, std::string_view name) {
    // With descriptor 7 and a name from HandOverSocketName this is 45 bytes; the path works only
    // while `folder` stays open.
    return "/proc/self/fd/" + std::to_string(folder) + "/" + std::string(name);
}

bool PeerIsThisUser(int fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    // The kernel supplies these credentials, not the peer's messages; a failed query counts as
    // another user.
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer &&
           peer.uid == ::geteuid();
}

} // namespace os
