#include "SaveSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <functional>
#include <optional>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Acts once on the first visible window of type W, as a user who waits for it to appear.
template <class W> class WhenShown {
public:
    explicit WhenShown(std::function<void(W*)> act) : FAct(std::move(act)) {
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* window = qobject_cast<W*>(w); window && window->isVisible()) {
                    FTimer.stop();
                    ++Seen;
                    FAct(window);
                    return;
                }
        });
        FTimer.start(10);
    }
    int Seen = 0;

private:
    std::function<void(W*)> FAct;
    QTimer FTimer;
};

// Types a name into the dialog's name field and presses Enter. A dialog still open a while
// later did not take the name: it is cancelled so the test fails instead of hanging.
void TypeName(QFileDialog* dialog, const std::string& name) {
    auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(edit, nullptr);
    // The dialog treats typing into a field without the focus as picking several files.
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    edit->setFocus();
    edit->clear();
    QTest::keyClicks(edit, QString::fromStdString(name));
    QTest::keyClick(edit, Qt::Key_Return);
    QTimer::singleShot(5000, dialog, [dialog, name] {
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the dialog did not accept " << name << "; name field holds "
                          << dialog->findChild<QLineEdit*>("fileNameEdit")->text().toStdString();
            dialog->reject();
        }
    });
}

// Picks a filter in the dialog's type list with the keyboard, as a user does.
void PickFilter(QFileDialog* dialog, int index) {
    auto* combo = dialog->findChild<QComboBox*>("fileTypeCombo");
    ASSERT_NE(combo, nullptr);
    while (combo->currentIndex() < index)
        QTest::keyClick(combo, Qt::Key_Down);
    ASSERT_EQ(combo->currentIndex(), index);
}

// The real dialog, no stand-in: the user's actions arrive through the dialog's own widgets.
class SaveDialogTest : public SaveTest {
protected:
    void SetUp() override {
        SaveTest::SetUp();
        TFileDialog::ExecuteSeam = nullptr;
        startDir = QDir::currentPath();
    }
    void TearDown() override {
        QDir::setCurrent(startDir);
        SaveTest::TearDown();
    }
    // Runs the dialog with the user typing `name` after picking filter `filter`.
    bool ExecuteTyping(const std::string& name, int filter = 0) {
        WhenShown<QFileDialog> user([&](QFileDialog* dialog) {
            PickFilter(dialog, filter);
            TypeName(dialog, name);
        });
        const bool accepted = form->SaveDialog->Execute();
        EXPECT_EQ(user.Seen, 1);
        return accepted;
    }
    QString startDir;
};

TEST_F(SaveDialogTest, OpensWithTheWindowsSettings) {
    QStringList filters;
    QString title, directory;
    bool native = true, confirms = false, saves = false, modal = false, resizable = true;
    WhenShown<QFileDialog> user([&](QFileDialog* dialog) {
        title = dialog->windowTitle();
        filters = dialog->nameFilters();
        directory = dialog->directory().absolutePath();
        native = !dialog->testOption(QFileDialog::DontUseNativeDialog);
        confirms = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
        saves = dialog->acceptMode() == QFileDialog::AcceptSave;
        modal = dialog->isModal();
        resizable = dialog->minimumSize() != dialog->maximumSize();
        dialog->reject();
    });
    EXPECT_FALSE(form->SaveDialog->Execute());
    EXPECT_EQ(user.Seen, 1);
    EXPECT_EQ(title.toStdString(), "Save MD5 Value");
    EXPECT_EQ(filters, (QStringList{"MD5 Files(*.md5) (*.md5)", "All Files(*.*) (*)"}));
    EXPECT_EQ(directory.toStdString(), SaveDialogStartDir(app->ExeName()));
    EXPECT_FALSE(native);
    EXPECT_TRUE(confirms);
    EXPECT_TRUE(saves);
    EXPECT_TRUE(modal);
    // The window's options leave out sizing.
    EXPECT_FALSE(resizable);
    EXPECT_EQ(form->SaveDialog->FileName, "");
}

struct NameCase {
    const char* label;
    const char* typed;
    int filter;
    const char* chosen;
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.label;
}

const NameCase kNameCases[] = {
    {"BareNameGetsMd5", "list", 0, "list.md5"},
    {"OtherExtensionKept", "list.txt", 0, "list.txt"},
    {"Md5NotDoubled", "list.md5", 0, "list.md5"},
    {"AllFilesAddsNothing", "list", 1, "list"},
    {"AllFilesKeepsMd5", "sums.md5", 1, "sums.md5"},
};

class TypedName : public SaveDialogTest, public testing::WithParamInterface<NameCase> {};

TEST_P(TypedName, IsCompletedOnlyUnderTheFirstFilter) {
    form->SaveDialog->InitialDir = temp.Path();
    ASSERT_TRUE(ExecuteTyping(GetParam().typed, GetParam().filter));
    EXPECT_EQ(form->SaveDialog->FileName, dir + GetParam().chosen);
    // The process is left in the folder the user saved to, as the platform's dialog leaves it.
    EXPECT_EQ(QDir::currentPath().toStdString() + "/", dir);
}

INSTANTIATE_TEST_SUITE_P(Dialog, TypedName, testing::ValuesIn(kNameCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(SaveDialogTest, ReplacingAFileAsksFirst) {
    form->SaveDialog->InitialDir = temp.Path();
    ASSERT_TRUE(WriteBytes(dir + "old.md5", "old\r\n"));
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        WhenShown<QMessageBox> answer([&](QMessageBox* box) {
            // Refused, the dialog stays open for another name; the user cancels it.
            if (!yes)
                QTimer::singleShot(0, [] {
                    for (QWidget* w : QApplication::topLevelWidgets())
                        if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible())
                            d->reject();
                });
            box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
        });
        EXPECT_EQ(ExecuteTyping("old"), yes);
        EXPECT_EQ(answer.Seen, 1);
    }
    EXPECT_EQ(form->SaveDialog->FileName, dir + "old.md5");
}

TEST_F(SaveDialogTest, WithoutTheOptionReplacesWithoutAsking) {
    form->SaveDialog->InitialDir = temp.Path();
    form->SaveDialog->Options = {};
    ASSERT_TRUE(WriteBytes(dir + "old.md5", "old\r\n"));
    WhenShown<QMessageBox> answer([](QMessageBox* box) { box->reject(); });
    EXPECT_TRUE(ExecuteTyping("old"));
    EXPECT_EQ(answer.Seen, 0);
    EXPECT_EQ(form->SaveDialog->FileName, dir + "old.md5");
}

// The next opening offers the last name, in its folder; the initial folder stays as set.
TEST_F(SaveDialogTest, OffersTheLastChosenFile) {
    const std::string initial = form->SaveDialog->InitialDir;
    ASSERT_TRUE(ExecuteTyping(dir + "first"));
    EXPECT_EQ(form->SaveDialog->FileName, dir + "first.md5");
    QString directory, offered;
    WhenShown<QFileDialog> user([&](QFileDialog* dialog) {
        directory = dialog->directory().absolutePath();
        offered = dialog->findChild<QLineEdit*>("fileNameEdit")->text();
        dialog->reject();
    });
    EXPECT_FALSE(form->SaveDialog->Execute());
    EXPECT_EQ(directory.toStdString() + "/", dir);
    EXPECT_EQ(offered.toStdString(), "first.md5");
    EXPECT_EQ(form->SaveDialog->FileName, dir + "first.md5");
    EXPECT_EQ(form->SaveDialog->InitialDir, initial);
}

// Save clicked, a full path typed into the dialog: the file is md5sum's own list, with CR LF.
TEST_F(SaveDialogTest, SaveButtonWritesWhatMd5sumWrites) {
    AddFile("a b.txt", "a");
    AddRow(dir + "gone", false);
    AddFile("c.txt", "abc");
    WhenShown<QFileDialog> user([&](QFileDialog* dialog) { TypeName(dialog, dir + "sums"); });
    form->saveFsb->DoClick();
    EXPECT_EQ(user.Seen, 1);
    EXPECT_TRUE(boxes.empty());

    QProcess md5sum;
    md5sum.setWorkingDirectory(QString::fromStdString(dir));
    md5sum.start("md5sum", {"a b.txt", "c.txt"});
    ASSERT_TRUE(md5sum.waitForFinished(30000));
    std::string expected;
    for (const char c : md5sum.readAllStandardOutput().toStdString())
        expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(ReadBytes(dir + "sums.md5"), expected);
}

// Both dialogs, as the window runs them: the type list shows each description exactly as the
// layout writes it, and in a folder of ordinary names every column of the detail view shows its
// texts whole at the dialog's fixed size.
struct LookCase {
    const char* label;
    bool open;
    QStringList types;
    int rows; // what the first filter lets the dialog list
};

void PrintTo(const LookCase& c, std::ostream* os) {
    *os << c.label;
}

class DialogLook : public SaveDialogTest, public testing::WithParamInterface<LookCase> {};

TEST_P(DialogLook, ShowsTheFiltersAsGivenAndEveryColumnWhole) {
    const LookCase& c = GetParam();
    for (const char* name : {"platform-independent-element.md5", "a.txt", "notes.markdown.md",
                             "archive-2026-12-17.tar.gz"})
        ASSERT_TRUE(WriteBytes(dir + name, std::string(123456, 'x')));
    ASSERT_EQ(::mkdir((dir + "a folder with a long name").c_str(), 0755), 0);
    TFileDialog* settings = c.open ? static_cast<TFileDialog*>(form->OpenDialog)
                                   : static_cast<TFileDialog*>(form->SaveDialog);
    settings->InitialDir = temp.Path();

    QStringList types;
    int rowsSeen = 0;
    bool whole = false;
    WhenShown<QFileDialog> user([&](QFileDialog* dialog) {
        auto* combo = dialog->findChild<QComboBox*>("fileTypeCombo");
        for (int i = 0; combo && i < combo->count(); ++i)
            types << combo->itemText(i);
        auto* view = dialog->findChild<QTreeView*>("treeView");
        if (view && view->isVisible()) {
            QAbstractItemView* items = view;
            const auto fits = [&] {
                rowsSeen = view->model()->rowCount(view->rootIndex());
                if (rowsSeen < c.rows)
                    return false;
                for (int column = 0; column < 4; ++column)
                    if (items->sizeHintForColumn(column) > view->columnWidth(column))
                        return false;
                return true;
            };
            whole = QTest::qWaitFor(fits, 5000);
        }
        dialog->reject();
    });
    EXPECT_FALSE(c.open ? form->OpenDialog->Execute() : form->SaveDialog->Execute());
    EXPECT_EQ(user.Seen, 1);
    EXPECT_EQ(types, c.types);
    EXPECT_EQ(rowsSeen, c.rows);
    EXPECT_TRUE(whole) << "a column of the detail view cuts its texts";
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, DialogLook,
    testing::Values(LookCase{"Open", true, {"Any Files(*.*)"}, 5},
                    LookCase{"Save", false, {"MD5 Files(*.md5)", "All Files(*.*)"}, 2}),
    [](const auto& info) { return std::string(info.param.label); });

// The effective user is `uid` for file access while it lives (the file-system user on Linux);
// a test run as root checks as an ordinary user this way.
class AccessAs {
public:
    explicit AccessAs(uid_t uid) : FChanged(::geteuid() == 0) {
        if (FChanged)
            ::setfsuid(uid);
        FActive = !FChanged || static_cast<uid_t>(::setfsuid(static_cast<uid_t>(-1))) == uid;
    }
    // False when the change did not take.
    bool Active() const { return FActive; }
    ~AccessAs() {
        if (FChanged)
            ::setfsuid(0);
    }
    AccessAs(const AccessAs&) = delete;
    AccessAs& operator=(const AccessAs&) = delete;

private:
    bool FChanged;
    bool FActive = false;
};

// $HOME is `home` while it lives.
class HomeAt {
public:
    explicit HomeAt(const std::string& home) {
        if (const char* old = std::getenv("HOME"))
            FOld = old;
        ::setenv("HOME", home.c_str(), 1);
    }
    ~HomeAt() {
        if (FOld)
            ::setenv("HOME", FOld->c_str(), 1);
        else
            ::unsetenv("HOME");
    }
    HomeAt(const HomeAt&) = delete;
    HomeAt& operator=(const HomeAt&) = delete;

private:
    std::optional<std::string> FOld;
};

// An installed program lies where its user cannot write: the dialog then starts at home.
TEST_F(SaveDialogTest, StartsInTheProgramsFolderOnlyWhereTheUserMayWrite) {
    TempFolder home;
    const HomeAt restore(home.Path());
    const std::string open = dir + "open", shut = dir + "shut";
    ASSERT_EQ(::chmod(temp.Path().c_str(), 0755), 0); // anyone may look inside
    ASSERT_EQ(::mkdir(open.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(open.c_str(), 0777), 0);
    ASSERT_EQ(::mkdir(shut.c_str(), 0555), 0);
    const struct {
        std::string exe;
        std::string start;
    } cases[] = {
        {open + "/korvane", open},
        {shut + "/korvane", home.Path()},
        {dir + "missing/korvane", home.Path()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exe);
        std::string start;
        {
            const AccessAs nobody(65534);
            ASSERT_TRUE(nobody.Active()) << "cannot check files as another user";
            start = SaveDialogStartDir(c.exe);
        }
        EXPECT_EQ(start, c.start);
        // The dialog opens there.
        form->SaveDialog->InitialDir = start;
        QString shown;
        WhenShown<QFileDialog> user([&](QFileDialog* dialog) {
            shown = dialog->directory().absolutePath();
            dialog->reject();
        });
        EXPECT_FALSE(form->SaveDialog->Execute());
        EXPECT_EQ(shown.toStdString(), c.start);
    }
}

} // namespace
