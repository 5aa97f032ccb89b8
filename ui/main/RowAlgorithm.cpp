// Which algorithm made the digest a row holds: its length, and for the one length two
// algorithms share, what the batch that landed it noted. The digest column's header and the
// rows' tooltips follow from it.
#include "CheckRow.h"
#include "FrmMain_Unit1.h"
#include "ListParser.h"

namespace {

using digestcore::Algorithm;

constexpr std::size_t MD5DigestDigits = 32;

// A row's digest is hex, two digits a byte; 128 digits read as SHA-512 until noted otherwise.
std::optional<Algorithm> AlgorithmOfLength(std::size_t digits) {
    digestcore::Algorithms kinds;
    if (digits % 2 != 0 || !digestcore::AlgorithmsOfLength(digits / 2, kinds))
        return std::nullopt;
    return kinds.First;
}

} // namespace

// Asked at every digest a batch lands: the digest is measured where it stands, not copied.
std::optional<Algorithm> TMainForm::RowAlgorithm(const TListItem& row) const {
    const std::size_t digits = row.SubItems.Count() > 0 ? row.SubItems[0].size() : 0;
    const std::optional<Algorithm> byLength = AlgorithmOfLength(digits);
    if (byLength == Algorithm::Sha512 && FBlake2bRows.contains(row.weak_from_this()))
        return Algorithm::Blake2b;
    return byLength;
}

// Only BLAKE2b is kept: a 128-digit digest without a note reads as SHA-512. A note may come
// before the digest lands or after; the counts follow the row either way.
void TMainForm::NoteRowAlgorithm(const std::weak_ptr<TListItem>& row, Algorithm algorithm) {
    if (algorithm != Algorithm::Sha512 && algorithm != Algorithm::Blake2b)
        return; // the length tells
    const std::shared_ptr<TListItem> standing = row.lock();
    if (!standing || !standing->Owner())
        return;
    const std::optional<Algorithm> before = RowAlgorithm(*standing);
    if (algorithm == Algorithm::Blake2b)
        FBlake2bRows.insert(row);
    else
        FBlake2bRows.erase(row);
    CountRowDigest(before, RowAlgorithm(*standing));
}

// The header is looked at only when an algorithm comes to the rows or leaves them, not at each
// digest a batch lands.
void TMainForm::CountRowDigest(std::optional<Algorithm> before, std::optional<Algorithm> after) {
    if (before == after)
        return;
    bool kindsChanged = false;
    if (before)
        kindsChanged |= --FDigestRows[static_cast<std::size_t>(*before)] == 0;
    if (after)
        kindsChanged |= ++FDigestRows[static_cast<std::size_t>(*after)] == 1;
    if (kindsChanged)
        ShowDigestHeader();
}

void TMainForm::ForgetRow(TListItem& row) {
    CountRowDigest(RowAlgorithm(row), std::nullopt);
    FBlake2bRows.erase(row.Ref());
}

void TMainForm::ForgetRows() {
    FDigestRows.fill(0);
    FBlake2bRows.clear();
    ShowDigestHeader();
}

void TMainForm::ShowDigestHeader() {
    std::string header = "MD5";
    std::size_t kinds = 0;
    for (std::size_t i = 0; i < AlgorithmCount; ++i)
        if (FDigestRows[i] > 0 && ++kinds == 1)
            header = AlgorithmName(static_cast<Algorithm>(i));
    if (kinds > 1)
        header = "Digest";
    std::vector<TListColumn> columns = checkLv->Columns();
    if (columns.size() < 2 || columns[1].Caption == header)
        return;
    columns[1].Caption = header;
    checkLv->SetColumns(columns);
}

// The column fits an MD5 digest; a longer one is read whole here, with the algorithm that
// made it, which a column headed "Digest" does not tell.
void TMainForm::RowInfoTip(const TListItem& row, std::string& tip) const {
    if (row.SubItems.Count() > 1) {
        CheckInfoTip(row, tip);
        return;
    }
    const std::string digest = RowDigest(row);
    if (digest.size() <= MD5DigestDigits)
        return;
    if (const std::optional<Algorithm> algorithm = RowAlgorithm(row))
        tip = std::string(AlgorithmName(*algorithm)) + " " + digest;
}
