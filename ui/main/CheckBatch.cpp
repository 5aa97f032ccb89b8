// The check batch: a digest list read back, one row per MD5 line in the list's order, each
// file digested as any batch digests it and its digest compared with the list's.
#include "CheckList.h"
#include "CheckLists.h"
#include "CheckRow.h"
#include "DigestCore.h"
#include "FrmMain_Unit1.h"

#include <chrono>
#include <cstring>
#include <optional>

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
    case digestcore::ListReadStatus::NoMd5Line:
        return list + " holds no MD5 line.";
    default:
        break;
    }
    return list + " cannot be read: " + std::strerror(read.Error) + ".";
}

// The list's MD5 lines; nullopt once a message box has said why there are none to check, or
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

void TMainForm::CheckList(const std::string& listPath) {
    const std::optional<digestcore::CheckList> list = ReadList(listPath);
    if (!list)
        return;
    Label2->SetCaption("Checked " + FilesText(static_cast<long long>(list->Count())));
    ShowCheckColumn();
    TCheckTally tally;
    // Exit or the close button handled inside DigestFile stops the check at the next line.
    for (std::size_t i = 0; i < list->Count() && !Application->Terminated(); ++i) {
        char expected[33];
        digestcore::DigestToHex(list->Digest(i).data(), expected);
        std::weak_ptr<TListItem> row;
        const TRowOutcome read =
            AppendDigestedRow(digestcore::ListedPath(listPath, list->Name(i)), &row);
        // A row removed while its file was read has no outcome anybody could see.
        if (read == TRowOutcome::Removed)
            continue;
        const TCheckOutcome outcome = read == TRowOutcome::NotDigested ? TCheckOutcome::Unread
                                      : std::strcmp(FDigestText, expected) == 0
                                          ? TCheckOutcome::Passed
                                          : TCheckOutcome::Failed;
        ShowCheckOutcome(*row.lock(), outcome, expected);
        tally.Add(outcome, row);
        Label1->SetCaption("Sum is " + FilesText(checkLv->Items()->Count()));
    }
    Label3->SetCaption(tally.Verdict());
    SelectAndShow(*checkLv, tally.FirstProblem());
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
