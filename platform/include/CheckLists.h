// Digest lists to check, and folders to digest whole, queued for a form as a drop queues files:
// on the first start from the command line, and from a later start through the hand-over channel.
#pragma once

#include "Forms.h"

#include <string>
#include <vector>

// The form's Dispatch gets this message with the lists in WParam; TakeCheckLists reads them.
constexpr UINT WM_CHECKLISTS = 0x8001;

// Queues `lists` (absolute paths, as bytes) for `form` as one message, in that order.
void PostCheckLists(TForm* form, const std::vector<std::string>& lists);
// The lists a WM_CHECKLISTS message carries; the message holds them no more.
std::vector<std::string> TakeCheckLists(TMessage& message);

// Folders to digest whole, queued the same way: the form's Dispatch gets this message with the
// folders in WParam; TakeDigestFolders reads them.
constexpr UINT WM_DIGESTFOLDERS = 0x8002;
void PostDigestFolders(TForm* form, const std::vector<std::string>& folders);
std::vector<std::string> TakeDigestFolders(TMessage& message);
