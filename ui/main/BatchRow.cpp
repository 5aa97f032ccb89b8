// The step both batches take for each name: a new row, its file digested, the digest into it.
#include "FrmMain_Unit1.h"

// DigestFile lets every waiting handler run, before it reads and while it reads. A Clear All
// or Clear Selected handled then may remove the new row, so the row is held only weakly across
// the call and its caption is passed as a copy: a removed row is never touched, and a digest
// never lands in the row that took its place.
TMainForm::TRowOutcome TMainForm::AppendDigestedRow(const std::string& path,
                                                    std::weak_ptr<TListItem>* appended) {
    TListItem* item = checkLv->Items()->Add();
    item->SetCaption(path);
    const std::weak_ptr<TListItem> row = item->Ref();
    if (appended)
        *appended = row;
    const int result = DigestFile(path.c_str(), &row);
    stepFg->Invalidate();
    if (!RowStands(row))
        return TRowOutcome::Removed;
    if (result != 0)
        return TRowOutcome::NotDigested;
    row.lock()->SubItems.Add(FDigestText);
    return TRowOutcome::Digested;
}

// A removed row may outlive its removal while someone holds it; it is gone all the same.
bool TMainForm::RowStands(const std::weak_ptr<TListItem>& row) {
    const std::shared_ptr<TListItem> standing = row.lock();
    return standing && standing->Owner();
}
