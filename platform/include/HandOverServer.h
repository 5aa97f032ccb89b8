// The running copy's side of the hand-over channel.
#pragma once

#include <string>

class TForm;

// Opens the channel of the copy started from `exeName` in the user's own folder and takes
// each set of names that a later start hands over as a drop on `form`. Only the holder of the
// single-instance lock for `exeName` may call it: whatever stands under the channel's name is
// taken as left by a copy that ended, and replaced. The channel is a component of `form` and
// closes with it. False when it cannot be opened; the program then runs without it.
bool ListenForHandOver(TForm* form, const std::string& exeName);
