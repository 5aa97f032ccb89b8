#include "CheckLists.h"

#include <memory>

void PostCheckLists(TForm* form, const std::vector<std::string>& lists) {
    if (lists.empty())
        return;
    auto held = std::make_unique<std::vector<std::string>>(lists);
    form->PostMessage(WM_CHECKLISTS, reinterpret_cast<WPARAM>(held.get()), 0);
    held.release();
}

std::vector<std::string> TakeCheckLists(TMessage& message) {
    const std::unique_ptr<std::vector<std::string>> held(
        reinterpret_cast<std::vector<std::string>*>(message.WParam));
    message.WParam = 0;
    return held ? std::move(*held) : std::vector<std::string>();
}
