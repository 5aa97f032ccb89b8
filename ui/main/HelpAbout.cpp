// The Help and About buttons.
#include "FrmMain_Unit1.h"

#include "About_Unit1.h"

// The help file is looked for where it is opened, beside the executable, whatever the current
// directory happens to be. An installed program has no help file there but the manual that its
// package installs, which the desktop's opener shows.
void TMainForm::helpFsbClick(TObject*) {
    const std::string folder = ExtractFilePath(Application->ExeName());
    const std::string manual = InstalledManual(Application->ExeName());
    if (FileExists(folder + "md5.chm"))
        ShellExecuteA(nullptr, "open", "hh.exe", "md5.chm", folder.c_str(), SW_SHOWNORMAL);
    else if (!manual.empty() && FileExists(manual))
        ShellExecuteA(nullptr, "open", manual.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    else
        MessageDlg("Did not find out md5.chm in the document!", TMsgDlgType::mtWarning,
                   {TMsgDlgBtn::mbOK}, 0);
}

// <prefix>/bin/korvane -> <prefix>/share/doc/korvane/manual.html, where the package puts it.
std::string InstalledManual(const std::string& exeName) {
    const auto slash = exeName.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    const std::string bin = exeName.substr(0, slash);
    const auto up = bin.rfind('/');
    if (up == std::string::npos)
        return std::string();
    return bin.substr(0, up) + "/share/doc/korvane/manual.html";
}

void TMainForm::aboutFsbClick(TObject*) {
    AboutForm->ShowModal();
}
