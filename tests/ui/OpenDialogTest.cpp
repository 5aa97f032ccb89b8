// The open batch through Qt's own file dialog, typed into as a user would.
#include "BatchSupport.h"
#include "Fixture.h"
#include "qt/Handles.h"

#include <QCompleter>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <unistd.h>

namespace {

// Acts on the next file dialog once it is up and active: typing earlier would be lost, as the
// dialog fills its name box while it comes up. A watchdog rejects a dialog left open, so a
// test that goes wrong fails instead of hanging.
class FileDialogUser {
public:
    explicit FileDialogUser(std::function<void(QFileDialog*)> act) : FAct(std::move(act)) {
        QObject::connect(&FPoll, &QTimer::timeout, [this] { Poll(); });
        FPoll.start(20);
        FWatchdog.setSingleShot(true);
        QObject::connect(&FWatchdog, &QTimer::timeout, [] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                ADD_FAILURE() << "the file dialog was still open; the watchdog rejected it";
                dialog->reject();
            }
        });
        FWatchdog.start(30000);
    }
    bool Acted() const { return FActed; }

    // The dialog lists a folder in the background and fills its name box again once it has.
    static bool WaitForFolder(QFileDialog* dialog) {
        auto* model = dialog->findChild<QFileSystemModel*>();
        if (!model)
            return false;
        return QTest::qWaitFor(
            [&] { return model->rowCount(model->index(dialog->directory().absolutePath())) > 0; });
    }
    static void Type(QFileDialog* dialog, const QString& text) {
        auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(edit, nullptr);
        // Into the name box, as a click puts the user there; what is typed elsewhere the dialog
        // overwrites with the names it selects while the user types.
        QTest::mouseClick(edit, Qt::LeftButton);
        if (!edit->hasFocus()) {
            dialog->activateWindow();
            edit->setFocus(Qt::MouseFocusReason);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }));
        QTest::keyClicks(edit, text);
        // The completions the dialog offers while typing are turned down, as Escape does.
        if (edit->completer() && edit->completer()->popup()->isVisible())
            QTest::keyClick(edit->completer()->popup(), Qt::Key_Escape);
        ASSERT_EQ(edit->text(), text);
    }
    static void Press(QFileDialog* dialog, QDialogButtonBox::StandardButton which) {
        auto* box = dialog->findChild<QDialogButtonBox*>("buttonBox");
        ASSERT_NE(box, nullptr);
        ASSERT_NE(box->button(which), nullptr);
        QTest::mouseClick(box->button(which), Qt::LeftButton);
    }

private:
    void Poll() {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        FPoll.stop();
        if (!QTest::qWaitForWindowActive(dialog) || !WaitForFolder(dialog)) {
            ADD_FAILURE() << "the file dialog never became active or never listed its folder";
            dialog->reject();
            return;
        }
        FActed = true;
        FAct(dialog);
    }
    std::function<void(QFileDialog*)> FAct;
    QTimer FPoll, FWatchdog;
    bool FActed = false;
};

class OpenDialogTest : public MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        ShowMain();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(QtWidget(form)));
    }
    // The dialog leaves the process in the folder it browsed to, which goes with the test.
    void TearDown() override {
        QDir::setCurrent(startedIn);
        MainFormTest::TearDown();
    }
    void ClickOpen() { QTest::mouseClick(QtWidget(form->openFsb), Qt::LeftButton); }
    std::string File(const TempFolder& dir, const std::string& name) {
        return dir.Write(name, ContentFor(name));
    }
    Row Digested(const TempFolder& dir, const std::string& name) {
        return {dir.Path(name), OracleMd5(ContentFor(name))};
    }
    const QString startedIn = QDir::currentPath();
};

TEST_F(OpenDialogTest, NamesTypedIntoTheDialogBecomeSortedRows) {
    TempFolder first, second;
    for (const char* name : {"b.txt", "A.txt", "c.txt"})
        File(first, name);
    File(second, "other.txt");

    QStringList returned;
    FileDialogUser user([&](QFileDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Open Files");
        EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_EQ(dialog->nameFilters(), QStringList{"Any Files(*.*) (*)"});
        EXPECT_TRUE(dialog->isModal());
        EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize()) << "the dialog can be resized";
        QObject::connect(dialog, &QFileDialog::filesSelected,
                         [&](const QStringList& files) { returned = files; });
        // Into the other folder by its name, then three of its files, in no sorted order.
        FileDialogUser::Type(dialog, QString::fromStdString(first.Root()));
        FileDialogUser::Press(dialog, QDialogButtonBox::Open);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return dialog->directory().absolutePath() == QString::fromStdString(first.Root());
        }));
        ASSERT_TRUE(FileDialogUser::WaitForFolder(dialog));
        FileDialogUser::Type(dialog, "\"b.txt\" \"A.txt\" \"c.txt\"");
        FileDialogUser::Press(dialog, QDialogButtonBox::Open);
    });
    ClickOpen();
    ASSERT_TRUE(user.Acted());
    EXPECT_EQ(Rows(form), (std::vector<Row>{Digested(first, "A.txt"), Digested(first, "b.txt"),
                                            Digested(first, "c.txt")}));
    EXPECT_EQ(form->Label1->Caption(), "Sum is 3 Files");
    EXPECT_EQ(form->Label2->Caption(), "Operated 3 Files");
    EXPECT_EQ(form->Label3->Caption(), "Completed");
    // The dialog's first path, not the sorted list's, is what the next run starts from.
    ASSERT_EQ(returned.size(), 3);
    EXPECT_EQ(form->OpenDialog->FileName, returned.first().toStdString());
    EXPECT_NE(form->OpenDialog->FileName, first.Path("A.txt"));
    EXPECT_EQ(QDir::currentPath(), QString::fromStdString(first.Root()));

    // The next run opens in that file's folder; cancelling it changes nothing.
    const std::string remembered = form->OpenDialog->FileName;
    FileDialogUser again([&](QFileDialog* dialog) {
        EXPECT_EQ(dialog->directory().absolutePath(), QString::fromStdString(first.Root()));
        FileDialogUser::Press(dialog, QDialogButtonBox::Cancel);
    });
    ClickOpen();
    ASSERT_TRUE(again.Acted());
    EXPECT_EQ(form->checkLv->Items()->Count(), 3);
    EXPECT_EQ(form->Label2->Caption(), "Operated 3 Files");
    EXPECT_EQ(form->OpenDialog->FileName, remembered);
}

// The dialog gives back the file a chosen link points to, wherever it lies; a plain file
// chosen beside it comes back as it is.
TEST_F(OpenDialogTest, AChosenLinkComesBackAsTheFileItPointsTo) {
    TempFiles dir;
    dir.MakeFolder("data");
    File(dir, "data/real.txt");
    File(dir, "plain.txt");
    ASSERT_EQ(::symlink("data/real.txt", dir.Path("link.txt").c_str()), 0);
    form->OpenDialog->InitialDir = dir.Root();

    FileDialogUser user([&](QFileDialog* dialog) {
        FileDialogUser::Type(dialog, "\"link.txt\" \"plain.txt\"");
        FileDialogUser::Press(dialog, QDialogButtonBox::Open);
    });
    ClickOpen();
    ASSERT_TRUE(user.Acted());
    const std::string target = std::filesystem::canonical(dir.Path("data/real.txt")).string();
    const std::string plain = std::filesystem::canonical(dir.Root()).string() + "/plain.txt";
    std::vector<Row> rows = Rows(form);
    ASSERT_EQ(rows.size(), 2u);
    // The plain file's folder is as the dialog names it; compare it resolved.
    rows[1].first = std::filesystem::canonical(rows[1].first).string();
    EXPECT_EQ(rows, (std::vector<Row>{{target, Md5Of(ContentFor("data/real.txt"))},
                                      {plain, Md5Of(ContentFor("plain.txt"))}}));
}

} // namespace
