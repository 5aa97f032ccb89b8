// Which algorithm made the digest a row holds: its length, and for the one length two
// algorithms share, what the batch that landed it noted.
#include "CheckRow.h"
#include "FrmMain_Unit1.h"

#include <array>
#include <utility>

std::optional<digestcore::Algorithm> TMainForm::RowAlgorithm(const TListItem& row) const {
    using digestcore::Algorithm;
    static constexpr std::array<std::pair<std::size_t, Algorithm>, 6> ByDigits{{
        {32, Algorithm::Md5},
        {40, Algorithm::Sha1},
        {56, Algorithm::Sha224},
        {64, Algorithm::Sha256},
        {96, Algorithm::Sha384},
        {128, Algorithm::Sha512},
    }};
    const std::size_t digits = RowDigest(row).size();
    for (const auto& [length, algorithm] : ByDigits)
        if (length == digits)
            return algorithm;
    return std::nullopt;
}

void TMainForm::NoteRowAlgorithm(const std::weak_ptr<TListItem>&, digestcore::Algorithm) {
    // Not kept yet: a 128-digit digest reads as SHA-512.
}
