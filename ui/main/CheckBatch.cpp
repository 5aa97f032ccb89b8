// The check batch: a digest list read back, one row per digest line in the list's order, each
// file digested as any batch digests it, in the line's algorithm, and its digest compared with
// the list's. Lines not understood are counted as skipped in the verdict.
#include "CheckList.h"
#include "CheckLists.h"
#include "CheckRow.h"
#include "DigestCore.h"
#include "FrmMain_Unit1.h"

#include <chrono>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

namespace {

using Clock = std::chrono::steady_clock;

// A long list is read in pieces, and the window answers between them as it does while a file
// is read.
constexpr auto DispatchInterval = std::chrono::milliseconds(16);

// The columns while checked rows stand: the result after the digest, all within the list's
// width with room for its vertical scroll bar, so no horizontal one is ever needed.
const std::vector<TListColumn> CheckColumns = {{"FileName", 236}, {"MD5", 262}, {"Result", 66}};

std::string Refusal(const std::string& listPath, const digestcore::ListRead& read) {
    const std::string list = "The list \"" + listPath + "\"";
    switch (read.Status) {
    case digestcore::ListReadStatus::NotRegular:
        return list + " is not a regular file.";
    case digestcore::ListReadStatus::NoDigestLine:
        return list + " holds no digest line.";
    default:
        break;
    }
    return list + " cannot be read: " + std::strerror(read.Error) + ".";
}

// The list's digest lines; nullopt once a message box has said why there are none to check, or
// when the program is ending.
std::optional<digestcore::CheckList> ReadList(const std::string& listPath) {
    Clock::time_point lastDispatch = Clock::now();
    digestcore::ListRead read = digestcore::ReadCheckList(listPath.c_str(), [&] {
        if (Clock::now() - lastDispatch < DispatchInterval)
            return true;
        Application->ProcessMessages();
        lastDispatch = Clock::now();
        return !Application->Terminated();
    });
    if (read.Status == digestcore::ListReadStatus::Read)
        return std::move(read.List);
    if (read.Status != digestcore::ListReadStatus::Stopped)
        MessageDlg(Refusal(listPath, read), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK}, 0);
    return std::nullopt;
}

} // namespace

void TMainForm::ShowCheckColumn() {
    if (checkLv->Columns().size() == CheckColumns.size())
        return;
    FLayoutColumns = checkLv->Columns();
    checkLv->SetColumns(CheckColumns);
    checkLv->OnInfoTip = [](TObject*, TListItem* row, std::string& tip) {
        CheckInfoTip(*row, tip);
    };
    checkLv->OnItemColor = [](TObject*, TListItem* row, TColor& color) { CheckColor(*row, color); };
}

void TMainForm::HideCheckColumn() {
    if (!FLayoutColumns.empty())
        checkLv->SetColumns(FLayoutColumns);
    FLayoutColumns.clear();
    checkLv->OnInfoTip = nullptr;
    checkLv->OnItemColor = nullptr;
}

namespace {

// A read of two algorithms gives their digests with a blank between: the one the list expects
// when either is, else the first.
std::string MatchingDigest(std::string_view digests, std::string_view expected) {
    const std::size_t blank = digests.find(' ');
    if (blank != std::string_view::npos && digests.substr(blank + 1) == expected)
        return std::string(expected);
    return std::string(digests.substr(0, blank));
}

// For the right cell's tooltip and screen readers: which lines of the list were skipped.
std::string SkippedLinesText(const digestcore::CheckList& list) {
    std::string text = "Lines not understood and skipped:";
    const std::vector<std::size_t>& lines = list.MalformedLines();
    for (std::size_t i = 0; i < lines.size(); ++i)
        text += (i == 0 ? " " : ", ") + IntToStr(static_cast<long long>(lines[i]));
    if (list.Malformed() > lines.size())
        text +=
            " and " + IntToStr(static_cast<long long>(list.Malformed() - lines.size())) + " more";
    return text + ".";
}

// Each listed file read as any batch reads it; its row gets the digest that came out and the
// outcome of the comparison with the list's.
class TCheckBatch : public digestcore::Batch {
public:
    TCheckBatch(TMainForm& form, const std::string& listPath, digestcore::CheckList list)
        : FForm(form), FList(std::move(list)) {
        for (std::size_t i = 0; i < FList.Count(); ++i)
            FPaths.push_back(digestcore::ListedPath(listPath, FList.Name(i)));
        FTally.AddSkipped(static_cast<long long>(FList.Malformed()));
    }
    std::size_t Count() const override { return FPaths.size(); }
    const std::string& Path(std::size_t index) const override { return FPaths[index]; }
    bool Begin(std::size_t index) override {
        FRow = FForm.AppendRow(Path(index));
        return true;
    }
    bool Stands(std::size_t) const override { return TMainForm::RowStands(FRow); }
    digestcore::Algorithms DigestKinds(std::size_t index) const override {
        return FList.Kinds(index);
    }
    // A row removed while its file was read has no outcome anybody could see.
    void Finish(std::size_t index, const char* digest) override {
        FForm.stepFg->Invalidate();
        if (!Stands(index))
            return;
        const std::span<const unsigned char> listed = FList.Digest(index);
        char expected[digestcore::DigestTextSize];
        digestcore::DigestToHex(listed.data(), listed.size(), expected);
        TCheckOutcome outcome = TCheckOutcome::Unread;
        if (digest) {
            const std::string shown = MatchingDigest(digest, expected);
            FForm.LandDigest(FRow, shown.c_str());
            outcome = shown == expected ? TCheckOutcome::Passed : TCheckOutcome::Failed;
        }
        ShowCheckOutcome(*FRow.lock(), outcome, expected);
        FTally.Add(outcome, FRow);
        FForm.Label1->SetCaption("Sum is " + FilesText(FForm.checkLv->Items()->Count()));
    }
    void End() override {
        FForm.Label3->SetCaption(FTally.Verdict());
        FForm.ClearVerdictHint();
        if (FList.Malformed() > 0) {
            FForm.Label3->SetHint(SkippedLinesText(FList));
            FForm.Label3->SetShowHint(true);
        }
        SelectAndShow(*FForm.checkLv, FTally.FirstProblem());
    }

private:
    TMainForm& FForm;
    digestcore::CheckList FList;
    std::vector<std::string> FPaths;
    std::weak_ptr<TListItem> FRow;
    TCheckTally FTally;
};

} // namespace

void TMainForm::CheckList(const std::string& listPath) {
    std::optional<digestcore::CheckList> list = ReadList(listPath);
    if (!list)
        return;
    Label2->SetCaption("Checked " + FilesText(static_cast<long long>(list->Count())));
    ShowCheckColumn();
    RunBatch(std::make_unique<TCheckBatch>(*this, listPath, std::move(*list)));
}

void TMainForm::WMCheckLists(TMessage& Message) {
    const std::vector<std::string> lists = TakeCheckLists(Message);
    for (std::size_t i = 0; i < lists.size() && !Application->Terminated(); ++i)
        CheckList(lists[i]);
}

void TMainForm::nCheckMD5ListClick(TObject*) {
    CheckDialog->Options = {TOpenOption::ofAllowMultiSelect, TOpenOption::ofDontAddToRecent};
    if (!CheckDialog->Execute())
        return;
    // The dialog's choice is copied: a check may run the dialog again from its dispatch.
    std::vector<std::string> lists;
    for (int i = 0; i < CheckDialog->Files.Count(); ++i)
        lists.push_back(CheckDialog->Files[i]);
    for (std::size_t i = 0; i < lists.size() && !Application->Terminated(); ++i)
        CheckList(lists[i]);
}
