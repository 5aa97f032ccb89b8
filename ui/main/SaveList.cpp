#include "AtomicFile.h"
#include "DigestCore.h"
#include "FrmMain_Unit1.h"

namespace {

// One line per row that has a digest, top to bottom.
std::string ListText(const TListItems& rows) {
    std::string text;
    for (int i = 0; i < rows.Count(); ++i) {
        const TListItem* row = rows[i];
        // A checked row whose file was not read holds an empty digest before its outcome.
        if (row->SubItems.Count() > 0 && !row->SubItems[0].empty())
            text += digestcore::ListLine(row->SubItems[0], row->Caption());
    }
    return text;
}

} // namespace

void TMainForm::saveFsbClick(TObject*) {
    if (checkLv->Items()->Count() == 0)
        return;
    if (!SaveDialog->Execute())
        return;
    // The rows are read after the dialog: a drop may have added some while it was open.
    const std::string text = ListText(*checkLv->Items());
    if (text.empty())
        return;
    WriteFileAtomic(SaveDialog->FileName, text);
}

void TMainForm::nSaveMD5ValueClick(TObject* Sender) {
    saveFsbClick(Sender);
}
