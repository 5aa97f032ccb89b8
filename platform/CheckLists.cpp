/*
 * Carries lists of strings to a form in a posted message, the address of a heap copy travelling in
 * WParam. Each Post function pairs with the Take function for the same message, and the taker
 * frees the copy.
 */
#include "CheckLists.h"

#include <memory>

namespace {

void PostNames(TForm* form, UINT msg, const std::vector<std::string>& names) {
    if (names.empty())
        return;
    auto held = std::make_unique<std::vector<std::string>>(names);
    form->PostMessage(msg, reinterpret_cast<WPARAM>(held.get()), 0);
    held.release();
}

std::vector<std::string> TakeNames(TMessage& message) {
    const std::unique_ptr<std::vector<std::string>> held(
        reinterpret_cast<std::vector<std::string>*>(message.WParam));
    // Cleared so that a second take of the same message gives an empty list instead of freeing the
    // copy twice.
    message.WParam = 0;
    return held ? std::move(*held) : std::vector<std::string>();
}

} // namespace

void PostCheckLists(TForm* form, const std::vector<std::string>& lists) {
    PostNames(form, WM_CHECKLISTS, lists);
}

std::vector<std::string> TakeCheckLists(TMessage& message) {
    return TakeNames(message);
}

void PostDigestFolders(TForm* form, const std::vector<std::string>& folders) {
    PostNames(form, WM_DIGESTFOLDERS, folders);
}

std::vector<std::string> TakeDigestFolders(TMessage& message) {
    return TakeNames(message);
}
