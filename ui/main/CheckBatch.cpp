// The check batch: a digest list read back, one row per digest line in the list's order, each
// file digested as any batch digests it, in the line's algorithm, and its digest compared with
// the list's. Lines not understood are counted as skipped in the verdict.
#include "CheckList.h"
#include "CheckLists.h"
#include "CheckRow.h"
#include "DigestCore.h"
#include "FrmMain_Unit1.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <iterator>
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
    ShowDigestHeader();
    checkLv->OnItemColor = [](TObject*, TListItem* row, TColor& color) { CheckColor(*row, color); };
}

void TMainForm::HideCheckColumn() {
    if (!FLayoutColumns.empty())
        checkLv->SetColumns(FLayoutColumns);
    FLayoutColumns.clear();
    checkLv->OnItemColor = nullptr;
}

namespace {

// The lists of one check, one after the other: a name's index runs on from one list to the next.
struct CheckedList {
    std::size_t first = 0; // the index of the list's first name
    std::string path;
    digestcore::CheckList list;
};

// For the right cell's tooltip and screen readers: which lines of the lists were skipped, each
// list named when the check holds several.
std::string SkippedLinesText(const std::vector<CheckedList>& lists) {
    std::string text = "Lines not understood and skipped:";
    for (const CheckedList& checked : lists) {
        const digestcore::CheckList& list = checked.list;
        if (list.Malformed() == 0)
            continue;
        if (lists.size() > 1)
            text += " in \"" + checked.path + "\"";
        const std::vector<std::size_t>& lines = list.MalformedLines();
        for (std::size_t i = 0; i < lines.size(); ++i)
            text += (i == 0 ? " " : ", ") + IntToStr(static_cast<long long>(lines[i]));
        if (list.Malformed() > lines.size())
            text += " and " + IntToStr(static_cast<long long>(list.Malformed() - lines.size())) +
                    " more";
        text += ";";
    }
    text.back() = '.';
    return text;
}

// Each listed file read as any batch reads it; its row gets the digest that came out and the
// outcome of the comparison with the list's. Several lists checked together are one batch and
// one verdict.
class TCheckBatch : public digestcore::Batch {
public:
    TCheckBatch(TMainForm& form, std::vector<std::pair<std::string, digestcore::CheckList>> lists)
        : FForm(form) {
        for (auto& [listPath, list] : lists) {
            for (std::size_t i = 0; i < list.Count(); ++i)
                FPaths.push_back(digestcore::ListedPath(listPath, list.Name(i)));
            FTally.Skip(static_cast<long long>(list.Malformed()));
            FMalformed += list.Malformed();
            FLists.push_back({FPaths.size() - list.Count(), listPath, std::move(list)});
        }
    }
    std::size_t Count() const override { return FPaths.size(); }
    const std::string& Path(std::size_t index) const override { return FPaths[index]; }
    void Show() override {
        FForm.Label2->SetCaption("Checked " + FilesText(static_cast<long long>(Count())));
    }
    bool Begin(std::size_t index) override {
        FRow = FForm.AppendRow(Path(index));
        return true;
    }
    bool Stands(std::size_t) const override { return TMainForm::RowStands(FRow); }
    digestcore::Algorithms DigestKinds(std::size_t index) const override {
        const CheckedList& checked = ListOf(index);
        return checked.list.Kinds(index - checked.first);
    }
    // A row removed while its file was read has no outcome anybody could see. The tally comes
    // last: a name counted there is done, whatever throws after.
    void Finish(std::size_t index, const char* digest) override {
        FForm.stepFg->Invalidate();
        if (!Stands(index))
            return;
        const CheckedList& checked = ListOf(index);
        const std::span<const unsigned char> listed = checked.list.Digest(index - checked.first);
        char hex[digestcore::DigestTextSize];
        digestcore::DigestToHex(listed.data(), listed.size(), hex);
        std::string expected = hex;
        const std::optional<TShownDigest> shown =
            digest ? std::optional(ShownDigest(DigestKinds(index), digest, expected))
                   : std::nullopt;
        const TCheckOutcome outcome = !shown                   ? TCheckOutcome::Unread
                                      : shown->Hex == expected ? TCheckOutcome::Passed
                                                               : TCheckOutcome::Failed;
        // The row's texts get their final room before the first lands: a list of one, grown
        // and dropped for each of a million rows, left holes in the heap that the next rows
        // filled with room to spare.
        FRow.lock()->SubItems.SetCapacity(outcome == TCheckOutcome::Passed ? 2 : 3);
        if (shown) {
            FForm.LandDigest(FRow, shown->Hex.c_str());
            FForm.NoteRowAlgorithm(FRow, shown->Kind);
        }
        ShowCheckOutcome(*FRow.lock(), outcome, std::move(expected));
        FForm.Label1->SetCaption("Sum is " + FilesText(FForm.checkLv->Items()->Count()));
        FTally.Add(outcome, FRow);
    }
    // Names never reached, when the check stopped, were not checked.
    void End(std::size_t unreached) override {
        FTally.Skip(static_cast<long long>(unreached));
        FForm.Label3->SetCaption(FTally.Verdict());
        FForm.ClearVerdictHint();
        if (FMalformed > 0) {
            FForm.Label3->SetHint(SkippedLinesText(FLists));
            FForm.Label3->SetShowHint(true);
        }
        SelectAndShow(*FForm.checkLv, FTally.FirstProblem());
    }

private:
    const CheckedList& ListOf(std::size_t index) const {
        return *std::prev(std::upper_bound(
            FLists.begin(), FLists.end(), index,
            [](std::size_t at, const CheckedList& checked) { return at < checked.first; }));
    }

    TMainForm& FForm;
    std::vector<CheckedList> FLists;
    std::size_t FMalformed = 0;
    std::vector<std::string> FPaths;
    std::weak_ptr<TListItem> FRow;
    TCheckTally FTally;
};

} // namespace

void TMainForm::CheckList(const std::string& listPath) {
    CheckLists({listPath});
}

// The lists are read first, each refused with its own box; those read are one check.
void TMainForm::CheckLists(const std::vector<std::string>& listPaths) {
    std::vector<std::pair<std::string, digestcore::CheckList>> lists;
    for (const std::string& listPath : listPaths) {
        if (Application->Terminated())
            return;
        std::optional<digestcore::CheckList> list = ReadList(listPath);
        if (list)
            lists.emplace_back(listPath, std::move(*list));
    }
    if (lists.empty())
        return;
    ShowCheckColumn();
    RunBatch(std::make_unique<TCheckBatch>(*this, std::move(lists)));
}

void TMainForm::WMCheckLists(TMessage& Message) {
    CheckLists(TakeCheckLists(Message));
}

void TMainForm::nCheckMD5ListClick(TObject*) {
    CheckDialog->Options = {TOpenOption::ofAllowMultiSelect, TOpenOption::ofDontAddToRecent};
    if (!CheckDialog->Execute())
        return;
    // The dialog's choice is copied: a check may run the dialog again from its dispatch.
    std::vector<std::string> lists;
    for (int i = 0; i < CheckDialog->Files.Count(); ++i)
        lists.push_back(CheckDialog->Files[i]);
    CheckLists(lists);
}
