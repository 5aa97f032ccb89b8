// What a checked row shows, and the tally of one check: apart from how the rows came, so that
// whatever reads the files (the window today) only reports each file's outcome here.
#pragma once

#include "ComCtrls.h"
#include "Hasher.h"

#include <memory>
#include <string>
#include <string_view>

enum class TCheckOutcome { Passed, Failed, Unread };

// "Passed", "Failed" or "Unread".
std::string CheckOutcomeText(TCheckOutcome outcome);

// A checked row holds its digest ("" when its file was not read, so Save still skips it), its
// outcome, shown in the column after the digest, and, when it did not pass, the digest the list
// expected, which no column shows.
void ShowCheckOutcome(TListItem& row, TCheckOutcome outcome, std::string expected);

// What a read gives a checked row: the digest it shows and the algorithm that made it. A read of
// two algorithms gives their digests with a blank between: the one expected is shown when either
// is, else the first.
struct TShownDigest {
    std::string Hex;
    digestcore::Algorithm Kind;
};
TShownDigest ShownDigest(const digestcore::Algorithms& kinds, std::string_view digests,
                         std::string_view expected);

// The digest a row holds, or "" for a row whose file was not digested.
std::string RowDigest(const TListItem& row);

// For the list's events: a checked row's outcome with the digest expected (and its own digest
// when it is longer than the column shows whole), as its tooltip and for screen readers; and
// the outcome's colour. Rows that were not checked are left alone.
void CheckInfoTip(const TListItem& row, std::string& tip);
void CheckColor(const TListItem& row, TColor& color);

class TCheckTally {
public:
    void Add(TCheckOutcome outcome, const std::weak_ptr<TListItem>& row);
    // Names of the lists that were not checked and have no outcome (lines a check never
    // reached, lines it did not understand): a plain count that any cause adds to. The verdict
    // is never "All Passed" with them.
    void Skip(long long count) { FSkipped += count; }
    long long Skipped() const { return FSkipped; }
    // "All Passed" when every name passed; else "Failed " + F + ", Unread " + U, and
    // ", Skipped " + S when names were skipped.
    std::string Verdict() const;
    // The first Failed or Unread row that still stands, else null.
    TListItem* FirstProblem() const;
    // The first Passed row that still stands, else null.
    TListItem* FirstPassed() const;

private:
    long long FFailed = 0;
    long long FUnread = 0;
    long long FSkipped = 0;
    std::weak_ptr<TListItem> FFirstProblem;
    std::weak_ptr<TListItem> FFirstPassed;
};

// Selects `row` and scrolls the list to it; nothing for null.
void SelectAndShow(TListView& list, TListItem* row);
