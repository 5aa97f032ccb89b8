// What the check tests share: the main window shown, files and lists in a private folder, the
// message boxes caught, and the rows read back with their outcomes.
#pragma once

#include "BatchSupport.h"
#include "CheckLists.h"

#include <QAbstractItemModel>
#include <QTableView>

struct Box {
    std::string text;
    UINT flags;
};

// A checked row as the user sees it: the caption, the digest shown, the outcome shown.
struct CheckedRow {
    std::string caption;
    std::string digest;
    std::string outcome;
    bool operator==(const CheckedRow&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const CheckedRow& row) {
    return out << "{" << row.caption << ", " << row.digest << ", " << row.outcome << "}";
}

class CheckTest : public BatchTest {
protected:
    void SetUp() override {
        BatchTest::SetUp();
        app->MessageBoxSeam = [this](const std::string& text, const std::string&, UINT flags) {
            boxes.push_back({text, flags});
            return IDOK;
        };
    }
    QTableView* View() const { return static_cast<QTableView*>(QtWidget(form->checkLv)); }
    QAbstractItemModel* Model() const { return View()->model(); }
    // A list file in the test's folder holding `text`; its path.
    std::string List(const std::string& name, const std::string& text) {
        return files.Write(name, text);
    }
    // The line Save would write for a file of the folder.
    std::string Line(const std::string& name) {
        return OracleMd5OfFile(files.Path(name)) + "  " + name + "\r\n";
    }
    // The digest `tool` (sha256sum, b2sum...) gives for a file of the folder.
    std::string Digest(const std::string& tool, const std::string& name) {
        return OracleDigestOfFile(tool, files.Path(name));
    }
    std::vector<CheckedRow> Checked() const {
        std::vector<CheckedRow> rows;
        TListItems* items = form->checkLv->Items();
        for (int i = 0; i < items->Count(); ++i) {
            const TListItem* item = (*items)[i];
            rows.push_back({item->Caption(), item->SubItems.Count() > 0 ? item->SubItems[0] : "",
                            item->SubItems.Count() > 1 ? item->SubItems[1] : ""});
        }
        return rows;
    }
    int SelectedIndex() const {
        const TListItem* row = form->checkLv->Selected();
        return row ? row->Index() : -1;
    }
    // Checks the lists as the command line's message would, once the loop runs.
    void CheckLists(const std::vector<std::string>& lists) {
        PostCheckLists(form, lists);
        QCoreApplication::processEvents();
    }
    std::vector<std::string> Headers() const {
        std::vector<std::string> headers;
        for (const auto& column : form->checkLv->Columns())
            headers.push_back(column.Caption);
        return headers;
    }

    std::vector<Box> boxes;
};
