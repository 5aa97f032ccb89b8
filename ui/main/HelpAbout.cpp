// The Help and About buttons.
#include "FrmMain_Unit1.h"

#include "About_Unit1.h"

// The help file is looked for where it is opened, beside the executable, whatever the current
// directory happens to be.
void TMainForm::helpFsbClick(TObject*) {
    const std::string folder = ExtractFilePath(Application->ExeName());
    if (FileExists(folder + "md5.chm"))
        ShellExecuteA(nullptr, "open", "hh.exe", "md5.chm", folder.c_str(), SW_SHOWNORMAL);
    else
        MessageDlg("Did not find out md5.chm in the document!", TMsgDlgType::mtWarning,
                   {TMsgDlgBtn::mbOK}, 0);
}

void TMainForm::aboutFsbClick(TObject*) {
    AboutForm->ShowModal();
}
