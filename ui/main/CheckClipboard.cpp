// A digest from the clipboard, such as one pasted from a download page, checked against the
// selected row, or against every digested row to find the file that has it.
#include "CheckRow.h"
#include "Clipbrd.h"
#include "Dialogs.h"
#include "DigestCore.h"
#include "FrmMain_Unit1.h"
#include "ListParser.h"

#include <array>
#include <optional>
#include <string_view>
#include <vector>

std::optional<std::string> DigestInText(const std::string& text) {
    const std::string_view blanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return std::nullopt;
    const std::size_t last = text.find_last_not_of(blanks);
    std::array<unsigned char, digestcore::MaxDigestBytes> digest{};
    if (digestcore::ParseHexDigest(std::string_view(text).substr(first, last - first + 1),
                                   digest) != 16)
        return std::nullopt;
    char hex[33];
    digestcore::DigestToHex(digest.data(), hex);
    return std::string(hex);
}

void TMainForm::nCheckClipboardClick(TObject*) {
    // The menu was enabled from the formats offered alone; only now is the text fetched.
    const std::optional<std::string> wanted = DigestInText(Clipboard()->AsText());
    if (!wanted) {
        MessageDlg("The clipboard holds no MD5 digest.", TMsgDlgType::mtInformation,
                   {TMsgDlgBtn::mbOK}, 0);
        return;
    }
    TListItems* items = checkLv->Items();
    TListItem* selected = checkLv->Selected();
    std::vector<TListItem*> rows;
    for (int i = 0; i < items->Count(); ++i) {
        TListItem* row = (*items)[i];
        if (row == selected || (!selected && !RowDigest(*row).empty()))
            rows.push_back(row);
    }
    if (rows.empty())
        return;
    ShowCheckColumn();
    Label2->SetCaption("Checked " + FilesText(static_cast<long long>(rows.size())));
    TCheckTally tally;
    for (TListItem* row : rows) {
        const std::string digest = RowDigest(*row);
        const TCheckOutcome outcome = digest.empty()      ? TCheckOutcome::Unread
                                      : digest == *wanted ? TCheckOutcome::Passed
                                                          : TCheckOutcome::Failed;
        ShowCheckOutcome(*row, outcome, *wanted);
        tally.Add(outcome, row->Ref());
    }
    Label3->SetCaption(tally.Verdict());
    // Among every row, the one that matters is the file that has the digest.
    if (!selected)
        SelectAndShow(*checkLv, tally.FirstPassed() ? tally.FirstPassed() : tally.FirstProblem());
}
