#include "Dialogs.h"
#include "Forms.h"

namespace {

struct DialogLook {
    const char* Caption;
    UINT Icon;
};

DialogLook LookOf(TMsgDlgType type) {
    switch (type) {
    case TMsgDlgType::mtWarning:
        return {"Warning", MB_ICONWARNING};
    case TMsgDlgType::mtError:
        return {"Error", MB_ICONERROR};
    case TMsgDlgType::mtInformation:
        return {"Information", MB_ICONINFORMATION};
    case TMsgDlgType::mtConfirmation:
        return {"Confirm", MB_OK};
    case TMsgDlgType::mtCustom:
        break;
    }
    return {"", MB_OK};
}

} // namespace

// The box is the application's message box with the caption and icon of its type, so tests
// see it through the same seam. It offers OK alone: the program asks the user nothing, it only
// tells, so the buttons asked for are not shown and the answer is always OK (mrOk).
int MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons, int) {
    const DialogLook look = LookOf(DlgType);
    Application->MessageBox(Msg.c_str(), look.Caption, MB_OK | look.Icon);
    return static_cast<int>(TModalResult::mrOk);
}
