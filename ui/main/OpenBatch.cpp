// The open batch: the files chosen in the Open dialog, sorted without regard to case, each
// appended as a row and digested.
#include "FrmMain_Unit1.h"

#include <memory>

void TMainForm::openFsbClick(TObject*) {
    if (!OpenDialog->Execute())
        return;
    Label2->Invalidate();
    Label2->SetCaption("Operated " + FilesText(OpenDialog->Files.Count()));

    auto paths = std::make_unique<TStringList>();
    // Whatever ends the loop, the list goes and the batch reads as done.
    auto finish = [&] {
        paths.reset();
        Label3->SetCaption("Completed");
    };
    try {
        for (int i = 0; i < OpenDialog->Files.Count(); ++i)
            paths->Add(OpenDialog->Files[i]);
        paths->CaseSensitive = false;
        paths->Sort();
        // Exit or the close button handled inside DigestFile stops the batch at the next file.
        for (int i = 0; i < paths->Count() && !Application->Terminated(); ++i)
            if (AppendDigestedRow((*paths)[i]) == TRowOutcome::Digested)
                Label1->SetCaption("Sum is " + FilesText(checkLv->Items()->Count()));
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void TMainForm::nOpenFilesClick(TObject* Sender) {
    openFsbClick(Sender);
}
