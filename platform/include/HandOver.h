// Files named on a later start of the same executable reach the copy that runs already, and
// files named on any start reach the window, each set as one drop of those files, or lists as
// one check of those lists.
#pragma once

#include "DroppedNames.h"
#include "HandOverServer.h"

#include <chrono>
#include <string>
#include <vector>

// Hands `names` (absolute paths, as bytes) to the copy that listens for `exeName`, as files to
// digest or, for THandOverKind::Check, as lists to check, with the activation token the desktop
// gave this start; true once that copy has taken them, false when none took them within
// `patience` or the names cannot travel (a name that is empty, relative or holds a zero byte;
// too many bytes in all).
bool HandOver(const std::string& exeName, THandOverKind kind, const std::vector<std::string>& names,
              std::chrono::milliseconds patience);
