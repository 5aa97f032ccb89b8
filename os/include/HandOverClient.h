// The later start's side of the hand-over channel.
#pragma once

#include "HandOverMessage.h"

#include <chrono>
#include <string>
#include <vector>

namespace os {

// Hands `request` to the copy that listens for `exeName`; true once that copy has taken it,
// false when none took it within `patience` or it cannot travel (see EncodeHandOver).
bool HandOver(const std::string& exeName, const HandOverRequest& request,
              std::chrono::milliseconds patience);

// The token the desktop gave this start to bring a window to the front: XDG_ACTIVATION_TOKEN,
// else DESKTOP_STARTUP_ID; empty when neither is set or the value cannot travel.
std::string ActivationTokenFromEnvironment();

} // namespace os
