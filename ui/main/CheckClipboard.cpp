// A digest from the clipboard, such as one pasted from a download page, checked against the
// selected row, or against every digested row to find the file that has it.
#include "CheckRow.h"
#include "Clipbrd.h"
#include "Dialogs.h"
#include "DigestCore.h"
#include "FrmMain_Unit1.h"
#include "ListParser.h"
#include "PasteBatch.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string_view>
#include <vector>

namespace {

using digestcore::Algorithm;

// The prefixes that name a digest's algorithm where download pages, container registries and
// package managers print one, case ignored.
struct Prefix {
    std::string_view name;
    Algorithm algorithm;
};
constexpr std::array<Prefix, 14> Prefixes{{
    {"md5", Algorithm::Md5},
    {"sha1", Algorithm::Sha1},
    {"sha-1", Algorithm::Sha1},
    {"sha224", Algorithm::Sha224},
    {"sha-224", Algorithm::Sha224},
    {"sha256", Algorithm::Sha256},
    {"sha-256", Algorithm::Sha256},
    {"sha384", Algorithm::Sha384},
    {"sha-384", Algorithm::Sha384},
    {"sha512", Algorithm::Sha512},
    {"sha-512", Algorithm::Sha512},
    {"blake2b", Algorithm::Blake2b},
    {"blake2b-512", Algorithm::Blake2b},
    {"b2", Algorithm::Blake2b},
}};

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

// The algorithm that the text before the colon names; nullopt when it names none of them.
std::optional<Algorithm> PrefixAlgorithm(std::string_view name) {
    for (const Prefix& prefix : Prefixes)
        if (SameIgnoringCase(prefix.name, name))
            return prefix.algorithm;
    return std::nullopt;
}

std::string_view Trimmed(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

} // namespace

std::optional<TPastedDigest> DigestInText(const std::string& text) {
    std::string_view digits = Trimmed(text);
    std::optional<Algorithm> named;
    if (const std::size_t colon = digits.find(':'); colon != std::string_view::npos) {
        named = PrefixAlgorithm(digits.substr(0, colon));
        if (!named)
            return std::nullopt;
        digits = Trimmed(digits.substr(colon + 1));
    }
    std::array<unsigned char, digestcore::MaxDigestBytes> digest{};
    const std::size_t bytes = digestcore::ParseHexDigest(digits, digest);
    TPastedDigest pasted;
    if (!digestcore::AlgorithmsOfLength(bytes, pasted.Kinds))
        return std::nullopt;
    if (named) {
        if (*named != pasted.Kinds.First && named != pasted.Kinds.Second)
            return std::nullopt;
        pasted.Kinds = *named;
    }
    char hex[digestcore::DigestTextSize];
    digestcore::DigestToHex(digest.data(), bytes, hex);
    pasted.Hex = hex;
    return pasted;
}

void TMainForm::nCheckClipboardClick(TObject*) {
    // The menu was enabled from the formats offered alone; only now is the text fetched.
    const std::optional<TPastedDigest> pasted = DigestInText(Clipboard()->AsText());
    if (!pasted) {
        MessageDlg("The clipboard holds no digest.", TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK},
                   0);
        return;
    }
    TListItems* items = checkLv->Items();
    TListItem* selected = checkLv->Selected();
    std::vector<std::weak_ptr<TListItem>> rows;
    for (int i = 0; i < items->Count(); ++i) {
        TListItem* row = (*items)[i];
        if (row == selected || (!selected && !RowDigest(*row).empty()))
            rows.push_back(row->Ref());
    }
    if (rows.empty())
        return;
    ShowCheckColumn();
    CheckPasted(*this, std::move(rows), *pasted,
                selected ? selected->Ref() : std::weak_ptr<TListItem>());
}
