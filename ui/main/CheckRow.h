// What a checked row shows, and the tally of one check: apart from how the rows came, so that
// whatever reads the files (the window today) only reports each file's outcome here.
#pragma once

#include "ComCtrls.h"

#include <memory>
#include <string>

enum class TCheckOutcome { Passed, Failed, Unread };

// "Passed", "Failed" or "Unread".
std::string CheckOutcomeText(TCheckOutcome outcome);

// The row's outcome in the column after its digest, in the outcome's colour, and as its hint
// with the expected digest (for screen readers and as a tooltip). A row without a digest gets
// an empty one first, so the outcome stands in its own column and Save still skips the row.
void ShowCheckOutcome(TListItem& row, TCheckOutcome outcome, const std::string& expected);

// The digest a row holds, or "" for a row whose file was not digested.
std::string RowDigest(const TListItem& row);

class TCheckTally {
public:
    void Add(TCheckOutcome outcome, const std::weak_ptr<TListItem>& row);
    // "All Passed", or "Failed " + F + ", Unread " + U.
    std::string Verdict() const;
    // The first Failed or Unread row that still stands, else null.
    TListItem* FirstProblem() const;
    // The first Passed row that still stands, else null.
    TListItem* FirstPassed() const;

private:
    long long FFailed = 0;
    long long FUnread = 0;
    std::weak_ptr<TListItem> FFirstProblem;
    std::weak_ptr<TListItem> FFirstPassed;
};

// Selects `row` and scrolls the list to it; nothing for null.
void SelectAndShow(TListView& list, TListItem* row);
