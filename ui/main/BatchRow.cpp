// What every batch shares: its rows, held weakly, the window as the batches' host, and the
// stack of batches the window works through.
#include "FrmMain_Unit1.h"

#include <algorithm>
#include <cstring>

namespace {

// The batches run on the window's thread; the readers' reports reach it as posted calls.
class TBatchHost : public digestcore::BatchHost {
public:
    explicit TBatchHost(TMainForm& form) : FForm(form) {}
    void Post(std::function<void()> call) override { FForm.PostCall(std::move(call)); }
    void ProcessMessages() override { Application->ProcessMessages(); }
    void WaitMessage() override { Application->HandleMessage(); }
    bool Ending() const override { return Application->Terminated(); }
    void ShowReading() override {
        FForm.Label3->SetCaption("Calculating...");
        FForm.ClearVerdictHint();
    }
    void ShowProgress(int percentage) override {
        FForm.stepFg->SetProgress(std::min(percentage, 100));
    }

private:
    TMainForm& FForm;
};

} // namespace

void TMainForm::CreateBatches() {
    FBatchHost = std::make_unique<TBatchHost>(*this);
    FBatches = std::make_unique<digestcore::BatchQueue>(*FBatchHost);
}

void TMainForm::RunBatch(std::unique_ptr<digestcore::Batch> batch) {
    FBatches->Run(std::move(batch));
}

std::function<void(const std::string& caption)> TMainForm::AppendRowSeam;

std::weak_ptr<TListItem> TMainForm::AppendRow(const std::string& caption) {
    if (AppendRowSeam)
        AppendRowSeam(caption);
    TListItem* item = checkLv->Items()->Add();
    item->SetCaption(caption);
    return item->Ref();
}

void TMainForm::LandDigest(const std::weak_ptr<TListItem>& row, const char* digest) {
    std::copy(digest, digest + std::strlen(digest) + 1, FDigestText);
    // A row read again, in another algorithm, has its digest replaced.
    TListItem& landed = *row.lock();
    const std::optional<digestcore::Algorithm> before = RowAlgorithm(landed);
    if (landed.SubItems.Count() == 0)
        landed.SubItems.Add(FDigestText);
    else
        landed.SubItems.Put(0, FDigestText);
    CountRowDigest(before, RowAlgorithm(landed));
}

void TMainForm::ClearVerdictHint() {
    if (Label3->Hint().empty())
        return;
    Label3->SetHint("");
    Label3->SetShowHint(false);
}

// A removed row may outlive its removal while someone holds it; it is gone all the same.
bool TMainForm::RowStands(const std::weak_ptr<TListItem>& row) {
    const std::shared_ptr<TListItem> standing = row.lock();
    return standing && standing->Owner();
}

std::string StoppedText(std::size_t unreached) {
    return "Stopped, " + FilesText(static_cast<long long>(unreached)) + " Not Read";
}
