#include "AtomicFile.h"
#include "FrmMain_Unit1.h"

namespace {

// md5sum's escaped form for a name that would otherwise split its line.
std::string EscapedName(const std::string& name) {
    std::string escaped;
    for (const char c : name) {
        if (c == '\\')
            escaped += "\\\\";
        else if (c == '\n')
            escaped += "\\n";
        else if (c == '\r')
            escaped += "\\r";
        else
            escaped += c;
    }
    return escaped;
}

// "<digest>  <name>\r\n" with the name after the path's last '/'. A name holding a line end
// takes the form `md5sum -c` reads back: a backslash before the digest, the name escaped.
std::string ListLine(const std::string& digest, const std::string& path) {
    const std::string name = ExtractFileName(path);
    if (name.find_first_of("\r\n") == std::string::npos)
        return digest + "  " + name + "\r\n";
    return "\\" + digest + "  " + EscapedName(name) + "\r\n";
}

// One line per row that has a digest, top to bottom.
std::string ListText(const TListItems& rows) {
    std::string text;
    for (int i = 0; i < rows.Count(); ++i) {
        const TListItem* row = rows[i];
        if (!row->SubItems.Text().empty())
            text += ListLine(row->SubItems[0], row->Caption());
    }
    return text;
}

} // namespace

void TMainForm::saveFsbClick(TObject*) {
    if (checkLv->Items()->Count() == 0)
        return;
    if (!SaveDialog->Execute())
        return;
    // The rows are read after the dialog: a drop may have added some while it was open.
    const std::string text = ListText(*checkLv->Items());
    if (text.empty())
        return;
    WriteFileAtomic(SaveDialog->FileName, text);
}

void TMainForm::nSaveMD5ValueClick(TObject* Sender) {
    saveFsbClick(Sender);
}
