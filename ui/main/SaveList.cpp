#include "AtomicFile.h"
#include "DigestCore.h"
#include "FrmMain_Unit1.h"

#include <optional>

namespace {

// One line per row that has a digest, top to bottom, for a list saved in `listFolder` (none
// when the list's path is not absolute: every file is then named alone).
std::string ListText(const TListItems& rows, const std::optional<std::string>& listFolder) {
    std::string text;
    for (int i = 0; i < rows.Count(); ++i) {
        const TListItem* row = rows[i];
        // A checked row whose file was not read holds an empty digest before its outcome.
        if (row->SubItems.Count() > 0 && !row->SubItems[0].empty())
            text += listFolder ? digestcore::ListLine(row->SubItems[0], row->Caption(), *listFolder)
                               : digestcore::ListLine(row->SubItems[0], row->Caption());
    }
    return text;
}

// The folder of the list at the absolute `listPath`, "" for one in the root.
std::optional<std::string> FolderOf(const std::string& listPath) {
    if (listPath.empty() || listPath.front() != '/')
        return std::nullopt;
    return listPath.substr(0, listPath.rfind('/'));
}

} // namespace

void TMainForm::saveFsbClick(TObject*) {
    if (checkLv->Items()->Count() == 0)
        return;
    if (!SaveDialog->Execute())
        return;
    // The rows are read after the dialog: a drop may have added some while it was open.
    const std::string text = ListText(*checkLv->Items(), FolderOf(SaveDialog->FileName));
    if (text.empty())
        return;
    WriteFileAtomic(SaveDialog->FileName, text);
}

void TMainForm::nSaveMD5ValueClick(TObject* Sender) {
    saveFsbClick(Sender);
}
