// A pasted digest checked against rows that were digested before, perhaps in another algorithm.
#pragma once

#include "FrmMain_Unit1.h"

#include <memory>
#include <vector>

// Checks `rows` (rows that stand, in the list's order) against `pasted` as one check with one
// verdict. A row whose digest is in the pasted digest's algorithm is compared at once; the files
// of the others are read again in that algorithm, as a batch on the window's stack, and their
// rows then show the new digest. A row without a digest is Unread. At the end the row the user
// `selected` is selected again (a new column may have left it so no more), or, with none, the
// first row that passed, else the first that did not.
void CheckPasted(TMainForm& form, std::vector<std::weak_ptr<TListItem>> rows,
                 const TPastedDigest& pasted, std::weak_ptr<TListItem> selected);
