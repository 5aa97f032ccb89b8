// The open batch: the files chosen in the Open dialog, sorted without regard to case, each
// appended as a row and digested.
#include "FrmMain_Unit1.h"

#include <memory>

namespace {

class TOpenBatch : public digestcore::Batch {
public:
    // The files are digested in the algorithm checked as the batch is made.
    TOpenBatch(TMainForm& form, std::unique_ptr<TStringList> paths)
        : FForm(form), FPaths(std::move(paths)), FAlgorithm(form.DigestAlgorithm()) {}
    std::size_t Count() const override { return static_cast<std::size_t>(FPaths->Count()); }
    const std::string& Path(std::size_t index) const override {
        return (*FPaths)[static_cast<int>(index)];
    }
    void Show() override { FForm.Label2->SetCaption("Operated " + FilesText(Count())); }
    bool Begin(std::size_t index) override {
        FRow = FForm.AppendRow(Path(index));
        return true;
    }
    digestcore::Algorithms DigestKinds(std::size_t) const override { return FAlgorithm; }
    bool Stands(std::size_t) const override { return TMainForm::RowStands(FRow); }
    void Finish(std::size_t, const char* digest) override {
        FForm.stepFg->Invalidate();
        if (!Stands(0) || !digest)
            return;
        FForm.LandDigest(FRow, digest);
        FForm.NoteRowAlgorithm(FRow, FAlgorithm);
        FForm.Label1->SetCaption("Sum is " + FilesText(FForm.checkLv->Items()->Count()));
    }
    // The list goes; the batch reads as done, or as stopped with what it did not read.
    void End(std::size_t unreached) override {
        FPaths.reset();
        FForm.Label3->SetCaption(unreached ? StoppedText(unreached) : "Completed");
    }

private:
    TMainForm& FForm;
    std::unique_ptr<TStringList> FPaths;
    digestcore::Algorithm FAlgorithm;
    std::weak_ptr<TListItem> FRow;
};

} // namespace

void TMainForm::openFsbClick(TObject*) {
    if (!OpenDialog->Execute())
        return;
    Label2->Invalidate();
    Label2->SetCaption("Operated " + FilesText(OpenDialog->Files.Count()));

    auto paths = std::make_unique<TStringList>();
    try {
        for (int i = 0; i < OpenDialog->Files.Count(); ++i)
            paths->Add(OpenDialog->Files[i]);
        paths->CaseSensitive = false;
        paths->Sort();
    } catch (...) {
        paths.reset();
        Label3->SetCaption("Completed");
        throw;
    }
    RunBatch(std::make_unique<TOpenBatch>(*this, std::move(paths)));
}

void TMainForm::nOpenFilesClick(TObject* Sender) {
    openFsbClick(Sender);
}
