/*
 * Turns the result of checking one file into what its row shows, and sums up a whole check.
 * ShownDigest picks the digest to show; ShowCheckOutcome stores a row's texts by position: digest
 * at 0, outcome at 1, expected digest at 2. CheckInfoTip and CheckColor read those positions back,
 * so a change of order must reach all of them. TCheckTally counts outcomes apart from the rows and
 * holds its rows weakly.
 */
#include "CheckRow.h"

#include "SysUtils.h"

#include <algorithm>

namespace {

// Dark enough to read on the list's face, each distinct without its text.
constexpr TColor PassedColor = RGB(0, 110, 0);
constexpr TColor FailedColor = RGB(190, 0, 0);
constexpr TColor UnreadColor = RGB(150, 75, 0);

constexpr std::size_t MD5DigestDigits = 32;

// A row without an owner gives null even while somebody still holds it. The pointer returned keeps
// nothing alive, so use it before anything can remove the row.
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

TShownDigest ShownDigest(const digestcore::Algorithms& kinds, std::string_view digests,
                         std::string_view expected) {
    // Without a blank, substr takes the whole text as the first digest. Given "aa bb", expecting
    // "bb" returns "bb" with the second algorithm, while expecting "cc" returns "aa" with the
    // first. The comparison heeds letter case.
    const std::size_t blank = digests.find(' ');
    const std::string_view first = digests.substr(0, blank);
    if (kinds.Second && blank != std::string_view::npos && first != expected &&
        digests.substr(blank + 1) == expected)
        return {std::string(expected), *kinds.Second};
    return {std::string(first), kinds.First};
}

std::string RowDigest(const TListItem& row) {
    return row.SubItems.Count() > 0 ? row.SubItems[0] : std::string();
}

// Works on fresh and on already checked rows. A row that failed before and passes now keeps its
// three texts, the third emptied.
void ShowCheckOutcome(TListItem& row, TCheckOutcome outcome, std::string expected) {
    TListSubItems& texts = row.SubItems;
    const bool passed = outcome == TCheckOutcome::Passed;
    // A million rows are held at once: each takes room for exactly the texts it keeps.
    texts.SetCapacity(std::max(texts.Count(), passed ? 2 : 3));
    // An unread file leaves no digest; the empty text holds position 0 so that the outcome still
    // lands at 1.
    if (texts.Count() == 0)
        texts.Add("");
    const std::string text = CheckOutcomeText(outcome);
    if (texts.Count() == 1)
        texts.Add(text);
    else
        texts.Put(1, text);
    // A passed row's expected digest is the one it shows.
    if (texts.Count() == 2 && !passed)
        texts.Add(std::move(expected));
    else if (texts.Count() > 2)
        texts.Put(2, passed ? std::string() : std::move(expected));
}

void CheckInfoTip(const TListItem& row, std::string& tip) {
    if (row.SubItems.Count() < 2)
        return;
    tip = row.SubItems[1];
    // The column fits an MD5 digest; a longer one is read whole here.
    if (row.SubItems[0].size() > MD5DigestDigits)
        tip += ", digest " + row.SubItems[0];
    if (row.SubItems.Count() > 2 && !row.SubItems[2].empty())
        tip += ", expected " + row.SubItems[2];
}

void CheckColor(const TListItem& row, TColor& color) {
    if (row.SubItems.Count() < 2)
        return;
    // Matched through CheckOutcomeText, the source of the stored text, so a reworded outcome keeps
    // its colour.
    const std::string& outcome = row.SubItems[1];
    if (outcome == CheckOutcomeText(TCheckOutcome::Passed))
        color = PassedColor;
    else if (outcome == CheckOutcomeText(TCheckOutcome::Failed))
        color = FailedColor;
    else if (outcome == CheckOutcomeText(TCheckOutcome::Unread))
        color = UnreadColor;
}

void TCheckTally::Add(TCheckOutcome outcome, const std::weak_ptr<TListItem>& row) {
    if (outcome == TCheckOutcome::Passed) {
        if (!Standing(FFirstPassed))
            FFirstPassed = row;
        return;
    }
    // The conditional picks the counter itself, so one of the two goes up. Passed rows returned
    // above uncounted.
    ++(outcome == TCheckOutcome::Failed ? FFailed : FUnread);
    if (!Standing(FFirstProblem))
        FFirstProblem = row;
}

std::string TCheckTally::Verdict() const {
    // Passing is inferred from three zero counts, so a check without names also reads "All
    // Passed". Two failed and three skipped give "Failed 2, Unread 0, Skipped 3".
    if (FFailed == 0 && FUnread == 0 && FSkipped == 0)
        return "All Passed";
    const std::string verdict = "Failed " + IntToStr(FFailed) + ", Unread " + IntToStr(FUnread);
    return FSkipped == 0 ? verdict : verdict + ", Skipped " + IntToStr(FSkipped);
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
