// What the batch tests share: files to digest, the rows read back, a stand-in for the Open
// dialog's user and real drops on the main window.
#pragma once

#include "Files.h"
#include "Fixture.h"
#include "FrmMain_Unit1.h"
#include "Md5Oracle.h"
#include "Seam.h"
#include "qt/Handles.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QByteArray>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

// Some distinct content per name.
inline QByteArray ContentFor(const std::string& name, int size = 3000) {
    QByteArray data;
    data.reserve(size);
    for (int i = 0; data.size() < size; ++i)
        data.append(QByteArray::fromStdString(name + ":" + std::to_string(i) + "\n"));
    data.truncate(size);
    return data;
}

// A row as the checklist holds it: the caption and the digest, "" when the row has none.
using Row = std::pair<std::string, std::string>;
inline std::vector<Row> Rows(TMainForm* form) {
    std::vector<Row> rows;
    TListItems* items = form->checkLv->Items();
    for (int i = 0; i < items->Count(); ++i) {
        const TListItem* item = (*items)[i];
        EXPECT_LE(item->SubItems.Count(), 1) << "row " << i;
        rows.emplace_back(item->Caption(), item->SubItems.Count() ? item->SubItems[0] : "");
    }
    return rows;
}

// Stands in for the user of every Open dialog run while it lives: each run takes the next
// choice, a list of paths in the order the dialog would return them, or nullopt for Cancel.
class DialogUser {
public:
    using Choice = std::optional<std::vector<std::string>>;
    explicit DialogUser(std::deque<Choice> choices) : FChoices(std::move(choices)) {}
    int Runs() const { return FRuns; }
    // Runs before a run's choice is handed back, as if the user did something meanwhile.
    std::function<void()> During;

private:
    bool Run(TFileDialog& dialog) {
        ++FRuns;
        if (During)
            During();
        EXPECT_FALSE(FChoices.empty()) << "the Open dialog ran more often than expected";
        if (FChoices.empty())
            return false;
        const Choice choice = FChoices.front();
        FChoices.pop_front();
        if (!choice)
            return false;
        auto& open = dynamic_cast<TOpenDialog&>(dialog);
        open.Files.Clear();
        for (const auto& path : *choice)
            open.Files.Add(path);
        open.FileName = choice->empty() ? std::string() : choice->front();
        return true;
    }
    std::deque<Choice> FChoices;
    int FRuns = 0;
    const ScopedSeam<decltype(TFileDialog::ExecuteSeam)> FSeam{
        TFileDialog::ExecuteSeam, [this](TFileDialog& dialog) { return Run(dialog); }};
};

// A text/uri-list as a file manager writes it: every byte outside the unreserved set
// percent-encoded, so names that are not UTF-8 travel unchanged.
inline QByteArray UriList(const std::vector<std::string>& paths) {
    QByteArray list;
    for (const auto& path : paths)
        list += "file://" + QByteArray::fromStdString(path).toPercentEncoding("/") + "\r\n";
    return list;
}

// Drops `uriList` on the main window as the window system would deliver it; true when the
// window took the drop. The drop is only queued; ProcessDrops() lets it run.
inline bool SendDrop(TMainForm* form, const QByteArray& uriList) {
    QMimeData data;
    data.setData("text/uri-list", uriList);
    QWidget* target = QtWidget(form);
    const QPointF where(target->width() / 2.0, target->height() / 2.0);
    QDragEnterEvent enter(where.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

inline void ProcessDrops() {
    QCoreApplication::processEvents();
}

inline void DropFiles(TMainForm* form, const std::vector<std::string>& paths) {
    EXPECT_TRUE(SendDrop(form, UriList(paths)));
    ProcessDrops();
}

// The text the checklist shows in a cell.
inline QString Shown(TMainForm* form, int row, int column) {
    auto* view = static_cast<QAbstractItemView*>(QtWidget(form->checkLv));
    return view->model()->data(view->model()->index(row, column)).toString();
}

// The main window shown, with a folder of files whose digests the tests know.
class BatchTest : public MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        ShowMain();
    }
    std::string File(const std::string& name) { return files.Write(name, ContentFor(name)); }
    Row Digested(const std::string& name) {
        return {files.Path(name), OracleMd5(ContentFor(name))};
    }
    Row Bare(const std::string& name) { return {files.Path(name), ""}; }
    void Cells(const std::string& l1, const std::string& l2, const std::string& l3) {
        form->Label1->SetCaption(l1);
        form->Label2->SetCaption(l2);
        form->Label3->SetCaption(l3);
    }
    void ExpectCells(const std::string& l1, const std::string& l2, const std::string& l3) {
        EXPECT_EQ(form->Label1->Caption(), l1);
        EXPECT_EQ(form->Label2->Caption(), l2);
        EXPECT_EQ(form->Label3->Caption(), l3);
    }
    TempFolder files;
};
