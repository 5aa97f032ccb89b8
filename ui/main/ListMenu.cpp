#include "Clipbrd.h"
#include "FrmMain_Unit1.h"

namespace {

// Every cell gets its text before the gauge goes to 0: the gauge repaints at once, and with it
// whatever else waits to be drawn, so a cell must never be caught holding a passing text.
void ResetCells(TMainForm& form, const std::string& left) {
    form.Label1->SetCaption(left);
    form.Label2->SetCaption("");
    form.Label3->SetCaption("");
    form.ClearVerdictHint();
}

} // namespace

void TMainForm::PopupMenu1Popup(TObject*) {
    const bool hasRows = checkLv->Items()->Count() > 0;
    nSaveMD5Value->SetEnabled(hasRows);
    nClearAll->SetEnabled(hasRows);
    nClearSelected->SetEnabled(hasRows && checkLv->SelCount() > 0);
    // Asked of the formats the clipboard offers, with a short bound: pulling the text itself
    // would hold the window for as long as its owner takes to send it, or for ever.
    nCheckClipboard->SetEnabled(Clipboard()->HasText());
}

void TMainForm::nClearAllClick(TObject*) {
    if (checkLv->Items()->Count() == 0)
        return;
    checkLv->Items()->Clear();
    FBatches->RowsRemoved();
    HideCheckColumn();
    ForgetRows();
    ResetCells(*this, "");
    stepFg->SetProgress(0);
}

void TMainForm::nClearSelectedClick(TObject*) {
    TListItems* rows = checkLv->Items();
    if (rows->Count() > 0 && checkLv->Selected()) {
        const int count = rows->Count();
        ForgetRow(*checkLv->Selected());
        checkLv->Selected()->Delete();
        FBatches->RowsRemoved();
        // The last row gone leaves the cells empty, never a count of 0.
        if (count > 1)
            ResetCells(*this, "Sum is " + FilesText(count - 1));
    }
    if (rows->Count() == 0) {
        ResetCells(*this, "");
        stepFg->SetProgress(0);
    }
}

void TMainForm::nExitClick(TObject*) {
    Close();
}
