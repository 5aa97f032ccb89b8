// What the file dialogs leave behind and what they read: no settings file, no file's contents
// for its icon; and their detail columns fit beside a vertical scroll bar.
#include "BareForm.h"
#include "Files.h"
#include "qt/FileDialogs.h"

#include <QAbstractFileIconProvider>
#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QMimeDatabase>
#include <QScrollBar>
#include <QTreeView>
#include <cstdlib>
#include <string>

namespace {

class FileDialogTest : public BareFormTest {
protected:
    // Shows a dialog prepared as the program's are, in `folder`, until its folder is listed.
    void ShowIn(QFileDialog& dialog, const std::string& folder) {
        TOpenDialog settings(nullptr);
        settings.InitialDir = folder;
        PrepareFileDialog(dialog, settings);
        dialog.setWindowModality(Qt::NonModal);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        auto* model = dialog.findChild<QFileSystemModel*>();
        ASSERT_NE(model, nullptr);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return model->rowCount(model->index(QString::fromStdString(folder))) > 0; }));
    }
};

// Qt would note the folders visited, the history and the column widths in
// $XDG_CONFIG_HOME/QtProject.conf when the dialog goes.
TEST_F(FileDialogTest, LeavesNoSettingsFile) {
    TempFolder config, browsed;
    ASSERT_TRUE(config.IsValid() && browsed.IsValid());
    browsed.Write("a.txt", "a");
    const QByteArray old = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config.Root()));
    {
        QFileDialog dialog;
        ShowIn(dialog, browsed.Root());
        dialog.setDirectory(QDir::rootPath());
        static_cast<QDialog&>(dialog).accept();
    }
    qputenv("XDG_CONFIG_HOME", old);
    const QStringList left = QDir(QString::fromStdString(config.Root()))
                                 .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
}

// A file whose name says nothing is typed by its name only: reading its start would tell it is
// a PNG picture, and a device or a pipe would never answer the read.
TEST_F(FileDialogTest, TellsTypesByNameWithoutReadingFiles) {
    TempFolder folder;
    const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    const QFileInfo noName(QString::fromStdString(folder.Write("picture", png)));
    const QFileInfo named(QString::fromStdString(folder.Write("notes.txt", "text")));
    // The fixture means something: by its contents, the nameless file is a picture.
    QMimeDatabase mimes;
    ASSERT_EQ(mimes.mimeTypeForFile(noName).name(), "image/png");

    QFileDialog dialog;
    TOpenDialog settings(nullptr);
    PrepareFileDialog(dialog, settings);
    QAbstractFileIconProvider* icons = dialog.iconProvider();
    ASSERT_NE(icons, nullptr);
    EXPECT_EQ(icons->type(noName), mimes.mimeTypeForName("application/octet-stream").comment());
    EXPECT_EQ(icons->type(named), mimes.mimeTypeForName("text/plain").comment());
    EXPECT_FALSE(icons->icon(noName).isNull());
    EXPECT_FALSE(icons->icon(QFileInfo(QString::fromStdString(folder.Root()))).isNull());
}

// With more files than rows fit, the vertical scroll bar takes part of the view's width; the
// columns still fit, the name column taking what is left, so nothing scrolls sideways.
TEST_F(FileDialogTest, ColumnsFitBesideTheVerticalScrollBar) {
    TempFolder folder;
    for (int i = 0; i < 80; ++i)
        folder.Write("file" + std::to_string(i) + ".txt", std::string(static_cast<size_t>(i), 'x'));
    QFileDialog dialog;
    ShowIn(dialog, folder.Root());
    dialog.setViewMode(QFileDialog::Detail);
    auto* view = dialog.findChild<QTreeView*>("treeView");
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->verticalScrollBar()->isVisible(); }));
    QTest::qWait(100);
    QHeaderView* header = view->header();
    int used = 0;
    for (int column = 0; column < header->count(); ++column)
        used += header->sectionSize(column);
    EXPECT_EQ(used, view->viewport()->width());
    EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0);
}

} // namespace
