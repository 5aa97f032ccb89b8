// The later start's side of the hand-over channel.
#pragma once

#include "HandOverMessage.h"

#include <chrono>
#include <string>
#include <vector>

namespace os {

enum class HandOverResult {
    Taken,        // the running copy has the names
    CannotTravel, // the request cannot be put into frames (see SplitHandOver)
    Unreachable,  // no copy listened within the patience for reaching it
    NoAnswer,     // the copy stopped reading, or did not reply, for longer than the patience
    Refused,      // the copy closed the connection without taking the names
};

// How long a later start waits. The running copy holds the lock before it listens, and may be
// busy (a slow machine, a long batch) when a start arrives; a copy that reads at all is given
// time, but no start waits for ever.
struct HandOverPatience {
    // For the channel to take a connection: the copy may still be starting.
    std::chrono::milliseconds Reach;
    // Once connected, for each sign of life: bytes taken, the reply.
    std::chrono::milliseconds Quiet;
    // For the whole hand-over, whatever the signs of life.
    std::chrono::milliseconds Whole;
};

// What a later start of the program waits for.
constexpr HandOverPatience LaterStartPatience{std::chrono::seconds(10), std::chrono::seconds(15),
                                              std::chrono::seconds(60)};

// Hands `request` to the copy that listens for `exeName`, frame after frame on one connection;
// Taken once that copy has taken every name.
HandOverResult HandOver(const std::string& exeName, const HandOverRequest& request,
                        const HandOverPatience& patience);

// The token the desktop gave this start to bring a window to the front: XDG_ACTIVATION_TOKEN,
// else DESKTOP_STARTUP_ID; empty when neither is set or the value cannot travel.
std::string ActivationTokenFromEnvironment();

} // namespace os
