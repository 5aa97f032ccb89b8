// The running copy's side of the hand-over channel.
#pragma once

#include <functional>
#include <string>

class TForm;

// What a later start asks for: its names digested, checked as digest lists, or walked as
// folders whose every file is digested.
enum class THandOverKind { Digest, Check, Folder };

// Called once a later start's names are queued, with the activation token that start was given
// by the desktop (may be empty): the place to bring the running copy's window to the front.
using THandOverActivate = std::function<void(const std::string& token)>;
// Called when a later start names the algorithm its names are to be digested in ("sha256", as
// the command line names it), through the form's queue in order with the names, so that they
// come after it and every batch queued before them keeps the algorithm it had.
using THandOverDigestWith = std::function<void(const std::string& digest)>;

// Opens the channel of the copy started from `exeName` in the user's own folder and takes
// each set of names that a later start hands over as a drop on `form`, or as a check of those
// lists (PostCheckLists), or as folders to walk (PostDigestFolders), after `digestWith` when the
// start named an algorithm, then calls `activate` with the start's token. Only the holder of the
// single-instance lock for `exeName` may call it: whatever stands under the channel's name is taken
// as left by a copy that ended, and replaced. The channel is a component of `form` and closes with
// it. False when it cannot be opened; the program then runs without it.
bool ListenForHandOver(TForm* form, const std::string& exeName,
                       THandOverActivate activate = nullptr,
                       THandOverDigestWith digestWith = nullptr);
