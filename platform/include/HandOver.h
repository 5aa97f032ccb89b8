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
// gave this start (`token`, see ActivationToken); true once that copy has taken them, false
// when none took them within `patience` or the names cannot travel (a name that is empty,
// relative or holds a zero byte; too many bytes in all).
bool HandOver(const std::string& exeName, THandOverKind kind, const std::vector<std::string>& names,
              const std::string& token, std::chrono::milliseconds patience);

// The token the desktop gave this start to bring a window forward. Read it before the
// application object exists: the X11 platform takes DESKTOP_STARTUP_ID out of the environment
// for the process's own first window.
std::string ActivationToken();
