// The rows a pasted digest is checked against, their files read again when the digest is in
// another algorithm than theirs.
#include "PasteBatch.h"

#include "CheckRow.h"

#include <optional>
#include <string_view>

namespace {

using digestcore::Algorithm;
using digestcore::Algorithms;

// What the file of a row with `digest` in `held` must be read in to be checked against
// `pasted`; nullopt when the row's own digest settles it. A digest of 128 digits that names no
// algorithm may be either of two: a row of one of them that differs is read once more for both,
// its own first, so that a file matching neither keeps showing its digest in its algorithm.
std::optional<Algorithms> ReadKinds(const std::string& digest, std::optional<Algorithm> held,
                                    const TPastedDigest& pasted) {
    if (!held || digest == pasted.Hex)
        return std::nullopt;
    const Algorithms& wanted = pasted.Kinds;
    if (!wanted.Second)
        return *held == wanted.First ? std::nullopt : std::optional<Algorithms>(wanted);
    if (*held == wanted.First)
        return Algorithms(wanted.First, *wanted.Second);
    if (*held == *wanted.Second)
        return Algorithms(*wanted.Second, wanted.First);
    return wanted;
}

// The rows' files that need it read in the pasted digest's algorithm, one after the other. The
// outcomes, those settled at once and those read, are kept by row and tallied in the list's
// order when the batch ends.
class TPasteBatch : public digestcore::Batch {
public:
    TPasteBatch(TMainForm& form, std::vector<std::weak_ptr<TListItem>> rows, TPastedDigest pasted,
                std::weak_ptr<TListItem> selected)
        : FForm(form), FRows(std::move(rows)), FOutcomes(FRows.size()), FPasted(std::move(pasted)),
          FSelected(std::move(selected)), FHadSelection(!FSelected.expired()) {
        for (std::size_t i = 0; i < FRows.size(); ++i) {
            const std::shared_ptr<TListItem> row = FRows[i].lock();
            const std::string digest = RowDigest(*row);
            if (std::optional<Algorithms> kinds =
                    ReadKinds(digest, FForm.RowAlgorithm(*row), FPasted)) {
                FReads.push_back({i, *kinds, row->Caption()});
                continue;
            }
            FOutcomes[i] = digest.empty()          ? TCheckOutcome::Unread
                           : digest == FPasted.Hex ? TCheckOutcome::Passed
                                                   : TCheckOutcome::Failed;
        }
    }
    // The rows whose own digest settles them are marked before any file is read.
    void MarkSettled() {
        for (std::size_t i = 0; i < FRows.size(); ++i)
            if (FOutcomes[i] && TMainForm::RowStands(FRows[i]))
                ShowCheckOutcome(*FRows[i].lock(), *FOutcomes[i], FPasted.Hex);
    }

    std::size_t Count() const override { return FReads.size(); }
    const std::string& Path(std::size_t index) const override { return FReads[index].path; }
    void Show() override {
        FForm.Label2->SetCaption("Checked " + FilesText(static_cast<long long>(FRows.size())));
    }
    // A row removed before its turn is not read.
    bool Begin(std::size_t index) override { return Stands(index); }
    Algorithms DigestKinds(std::size_t index) const override { return FReads[index].kinds; }
    bool Stands(std::size_t index) const override {
        return TMainForm::RowStands(FRows[FReads[index].row]);
    }
    // An unread file keeps the digest its row had; a read one shows the digest it has now.
    void Finish(std::size_t index, const char* digest) override {
        FForm.stepFg->Invalidate();
        if (!Stands(index))
            return;
        const Read& read = FReads[index];
        const std::weak_ptr<TListItem>& row = FRows[read.row];
        TCheckOutcome outcome = TCheckOutcome::Unread;
        if (digest) {
            const TShownDigest shown = ShownDigest(read.kinds, digest, FPasted.Hex);
            FForm.LandDigest(row, shown.Hex.c_str());
            FForm.NoteRowAlgorithm(row, shown.Kind);
            outcome = shown.Hex == FPasted.Hex ? TCheckOutcome::Passed : TCheckOutcome::Failed;
        }
        ShowCheckOutcome(*row.lock(), outcome, FPasted.Hex);
        FOutcomes[read.row] = outcome;
    }
    // Files never read, when the batch stopped, were not checked.
    void End(std::size_t unreached) override {
        TCheckTally tally;
        for (std::size_t i = 0; i < FRows.size(); ++i)
            if (FOutcomes[i])
                tally.Add(*FOutcomes[i], FRows[i]);
        tally.Skip(static_cast<long long>(unreached));
        FForm.Label3->SetCaption(tally.Verdict());
        FForm.ClearVerdictHint();
        // Among every row, the one that matters is the file that has the digest.
        if (!FHadSelection)
            SelectAndShow(*FForm.checkLv,
                          tally.FirstPassed() ? tally.FirstPassed() : tally.FirstProblem());
        else if (TMainForm::RowStands(FSelected))
            SelectAndShow(*FForm.checkLv, FSelected.lock().get());
    }

private:
    struct Read {
        std::size_t row; // into FRows
        Algorithms kinds;
        std::string path;
    };

    TMainForm& FForm;
    std::vector<std::weak_ptr<TListItem>> FRows;
    std::vector<std::optional<TCheckOutcome>> FOutcomes;
    std::vector<Read> FReads;
    TPastedDigest FPasted;
    std::weak_ptr<TListItem> FSelected;
    bool FHadSelection;
};

} // namespace

// The rows are standing ones, taken from the list by the caller a moment ago.
void CheckPasted(TMainForm& form, std::vector<std::weak_ptr<TListItem>> rows,
                 const TPastedDigest& pasted, std::weak_ptr<TListItem> selected) {
    auto batch = std::make_unique<TPasteBatch>(form, std::move(rows), pasted, std::move(selected));
    batch->MarkSettled();
    form.RunBatch(std::move(batch));
}
