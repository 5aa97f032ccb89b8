#include "CheckRow.h"

#include "SysUtils.h"

namespace {

// Dark enough to read on the list's face, each distinct without its text.
constexpr TColor PassedColor = RGB(0, 110, 0);
constexpr TColor FailedColor = RGB(190, 0, 0);
constexpr TColor UnreadColor = RGB(150, 75, 0);

TListItem* Standing(const std::weak_ptr<TListItem>& row) {
    const auto held = row.lock();
    return held && held->Owner() ? held.get() : nullptr;
}

} // namespace

std::string CheckOutcomeText(TCheckOutcome outcome) {
    switch (outcome) {
    case TCheckOutcome::Passed:
        return "Passed";
    case TCheckOutcome::Failed:
        return "Failed";
    case TCheckOutcome::Unread:
        break;
    }
    return "Unread";
}

std::string RowDigest(const TListItem& row) {
    return row.SubItems.Count() > 0 ? row.SubItems[0] : std::string();
}

void ShowCheckOutcome(TListItem& row, TCheckOutcome outcome, const std::string& expected) {
    const std::string text = CheckOutcomeText(outcome);
    if (row.SubItems.Count() == 0)
        row.SubItems.Add("");
    if (row.SubItems.Count() == 1)
        row.SubItems.Add(text);
    else
        row.SubItems.Put(1, text);
    row.SetTextColor(outcome == TCheckOutcome::Passed   ? PassedColor
                     : outcome == TCheckOutcome::Failed ? FailedColor
                                                        : UnreadColor);
    // A passed row's digest is the expected one, and shown.
    row.SetHint(outcome == TCheckOutcome::Passed ? text : text + ", expected " + expected);
}

void TCheckTally::Add(TCheckOutcome outcome, const std::weak_ptr<TListItem>& row) {
    if (outcome == TCheckOutcome::Passed) {
        if (!Standing(FFirstPassed))
            FFirstPassed = row;
        return;
    }
    ++(outcome == TCheckOutcome::Failed ? FFailed : FUnread);
    if (!Standing(FFirstProblem))
        FFirstProblem = row;
}

std::string TCheckTally::Verdict() const {
    if (FFailed == 0 && FUnread == 0)
        return "All Passed";
    return "Failed " + IntToStr(FFailed) + ", Unread " + IntToStr(FUnread);
}

TListItem* TCheckTally::FirstProblem() const {
    return Standing(FFirstProblem);
}

TListItem* TCheckTally::FirstPassed() const {
    return Standing(FFirstPassed);
}

void SelectAndShow(TListView& list, TListItem* row) {
    if (!row)
        return;
    list.SetSelected(row);
    row->MakeVisible();
}
