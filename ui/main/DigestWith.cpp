// "Digest With": the algorithm new rows are digested in, one radio item of the submenu checked
// at a time. The menu holds the choice; nothing of it outlives the window.
#include "FrmMain_Unit1.h"

#include <array>
#include <utility>

namespace {

using digestcore::Algorithm;

using ItemField = TMenuItem* TMainForm::*;

constexpr std::array<std::pair<ItemField, Algorithm>, 5> DigestItems{{
    {&TMainForm::nDigestMD5, Algorithm::Md5},
    {&TMainForm::nDigestSHA1, Algorithm::Sha1},
    {&TMainForm::nDigestSHA256, Algorithm::Sha256},
    {&TMainForm::nDigestSHA512, Algorithm::Sha512},
    {&TMainForm::nDigestBLAKE2b, Algorithm::Blake2b},
}};

} // namespace

Algorithm TMainForm::DigestAlgorithm() const {
    for (const auto& [item, algorithm] : DigestItems)
        if ((this->*item)->Checked())
            return algorithm;
    return Algorithm::Md5;
}

bool TMainForm::SetDigestAlgorithm(Algorithm algorithm) {
    for (const auto& [item, offered] : DigestItems)
        if (offered == algorithm) {
            (this->*item)->SetChecked(true);
            return true;
        }
    return false;
}
