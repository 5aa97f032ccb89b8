// Files named on a later start of the same executable reach the copy that runs already, and
// files named on any start reach the window, each set as one drop of those files.
#pragma once

#include <chrono>
#include <string>
#include <vector>

class TForm;

// Queues `names` (absolute paths, as bytes) for `form` as one drop of those files in that
// order: the form's Dispatch gets WM_DROPFILES as for a drop from the file manager.
void PostDroppedNames(TForm* form, const std::vector<std::string>& names);

// Opens the channel of the copy started from `exeName` in the user's own folder and takes
// each set of names that a later start hands over as a drop on `form`. Only the holder of the
// single-instance lock for `exeName` may call it: whatever stands under the channel's name is
// taken as left by a copy that ended, and replaced. The channel is a component of `form` and
// closes with it. False when it cannot be opened; the program then runs without it.
bool ListenForHandOver(TForm* form, const std::string& exeName);

// Hands `names` (absolute paths, as bytes) to the copy that listens for `exeName`; true once
// that copy has taken them, false when none took them within `patience` or the names cannot
// travel (a name that is empty, relative or holds a zero byte; too many bytes in all).
bool HandOver(const std::string& exeName, const std::vector<std::string>& names,
              std::chrono::milliseconds patience);
