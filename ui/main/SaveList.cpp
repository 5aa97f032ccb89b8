#include "AtomicFile.h"
#include "DigestCore.h"
#include "FrmMain_Unit1.h"

#include <optional>

namespace {

using digestcore::Algorithm;

// The Save dialog's default extension for a list of one algorithm's lines, as the tools' users
// name such lists. A list of several algorithms keeps the dialog's own, the MD5 one.
std::string DefaultExtension(std::optional<Algorithm> algorithm) {
    switch (algorithm.value_or(Algorithm::Md5)) {
    case Algorithm::Md5:
        break;
    case Algorithm::Sha1:
        return "*.sha1";
    case Algorithm::Sha224:
        return "*.sha224";
    case Algorithm::Sha256:
        return "*.sha256";
    case Algorithm::Sha384:
        return "*.sha384";
    case Algorithm::Sha512:
        return "*.sha512";
    case Algorithm::Blake2b:
        return "*.b2";
    }
    return "*.md5";
}

// The folder of the list at the absolute `listPath`, "" for one in the root.
std::optional<std::string> FolderOf(const std::string& listPath) {
    if (listPath.empty() || listPath.front() != '/')
        return std::nullopt;
    return listPath.substr(0, listPath.rfind('/'));
}

// A checked row whose file was not read holds an empty digest before its outcome.
bool HasDigest(const TListItem& row) {
    return row.SubItems.Count() > 0 && !row.SubItems[0].empty();
}

} // namespace

// MD5 when no row has a digest.
std::optional<Algorithm> TMainForm::SavedAlgorithm() const {
    std::optional<Algorithm> shared;
    const TListItems& rows = *checkLv->Items();
    for (int i = 0; i < rows.Count(); ++i) {
        const std::optional<Algorithm> algorithm = RowAlgorithm(*rows[i]);
        if (!algorithm)
            continue;
        if (shared && *shared != *algorithm)
            return std::nullopt;
        shared = algorithm;
    }
    return shared.value_or(Algorithm::Md5);
}

// One line per row that has a digest, top to bottom, for a list saved in `listFolder` (none
// when the list's path is not absolute: every file is then named alone). Rows all of MD5 give
// the lines md5sum reads, ending in CR LF as they always have; rows all of another algorithm
// its tool's lines; rows of several the tagged lines that `cksum -c` checks.
std::string TMainForm::ListText(const std::optional<std::string>& listFolder) const {
    const std::optional<Algorithm> shared = SavedAlgorithm();
    const TListItems& rows = *checkLv->Items();
    std::string text;
    for (int i = 0; i < rows.Count(); ++i) {
        const TListItem& row = *rows[i];
        if (!HasDigest(row))
            continue;
        const std::string& digest = row.SubItems[0];
        if (shared == Algorithm::Md5)
            text += listFolder ? digestcore::ListLine(digest, row.Caption(), *listFolder)
                               : digestcore::ListLine(digest, row.Caption());
        else
            text +=
                digestcore::ToolListLine(RowAlgorithm(row).value_or(Algorithm::Md5), !shared,
                                         digest, digestcore::ListedName(row.Caption(), listFolder));
    }
    return text;
}

void TMainForm::saveFsbClick(TObject*) {
    if (checkLv->Items()->Count() == 0)
        return;
    SaveDialog->DefaultExt = DefaultExtension(SavedAlgorithm());
    if (!SaveDialog->Execute())
        return;
    // The rows are read after the dialog: a drop may have added some while it was open.
    const std::string text = ListText(FolderOf(SaveDialog->FileName));
    if (text.empty())
        return;
    WriteFileAtomic(SaveDialog->FileName, text);
}

void TMainForm::nSaveMD5ValueClick(TObject* Sender) {
    saveFsbClick(Sender);
}
