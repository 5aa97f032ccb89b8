// Files named on a later start of the same executable reach the copy that runs already, and
// files named on any start reach the window, each set as one drop of those files, or lists as
// one check of those lists.
#pragma once

#include "DroppedNames.h"
#include "HandOverServer.h"

#include <string>
#include <vector>

enum class THandOverResult {
    Taken,        // the running copy has every name
    CannotTravel, // too many bytes of names for one hand-over (a name that is empty, relative
                  // or holds a zero byte cannot travel either)
    Unreachable,  // no copy listened in time
    NoAnswer,     // the copy stopped reading or answering for too long
    Refused,      // the copy would not take them (an older version of the program, say)
};

// Hands `names` (absolute paths, as bytes, any number of them) to the copy that listens for
// `exeName`, as files to digest or, for THandOverKind::Check, as lists to check, with the
// activation token the desktop gave this start (`token`, see ActivationToken), and the
// algorithm to digest in as the command line names it (`digest`, "sha256"; empty for the
// running copy's own). That copy takes them all, in order, as one drop or one check, or none of
// them; a copy that cannot digest in the algorithm named refuses them. Waits as a later start
// of the program does: long enough for a busy copy, never for ever.
THandOverResult HandOver(const std::string& exeName, THandOverKind kind,
                         const std::vector<std::string>& names, const std::string& token,
                         const std::string& digest = "");

// The token the desktop gave this start to bring a window forward. Read it before the
// application object exists: the X11 platform takes DESKTOP_STARTUP_ID out of the environment
// for the process's own first window.
std::string ActivationToken();
