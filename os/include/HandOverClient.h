// The later start's side of the hand-over channel.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace os {

// Hands `names` (absolute paths, as bytes) to the copy that listens for `exeName`; true once
// that copy has taken them, false when none took them within `patience` or the names cannot
// travel (a name that is empty, relative or holds a zero byte; too many bytes in all).
bool HandOver(const std::string& exeName, const std::vector<std::string>& names,
              std::chrono::milliseconds patience);

} // namespace os
