// The Help button and the About box.
#include "Files.h"
#include "Fixture.h"
#include "Shell.h"
#include "qt/Handles.h"

#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <vector>

namespace {

struct Shown {
    std::string text, caption;
    UINT flags;
};

// Records the programs the shell would start and the message boxes that would be shown.
class ShellTest : public MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        ShellExecuteSeam = [this](const TShellCommand& c) { started.push_back(c); };
        app->MessageBoxSeam = [this](const std::string& text, const std::string& caption,
                                     UINT flags) {
            shown.push_back({text, caption, flags});
            return IDOK;
        };
    }
    void TearDown() override {
        ShellExecuteSeam = nullptr;
        MainFormTest::TearDown();
    }
    void Click(TControl* control) { QTest::mouseClick(QtWidget(control), Qt::LeftButton); }

    std::vector<TShellCommand> started;
    std::vector<Shown> shown;
};

// The help file beside the executable, which in tests is the test program itself.
class HelpTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        exeDir = ExtractFilePath(app->ExeName());
        helpFile = QString::fromStdString(exeDir + "md5.chm");
        manual = QString::fromStdString(InstalledManual(app->ExeName()));
        RemoveHelpFile();
        oldCurrent = QDir::currentPath();
    }
    void TearDown() override {
        QDir::setCurrent(oldCurrent);
        RemoveHelpFile();
        ShellTest::TearDown();
    }
    void RemoveHelpFile() {
        QFile::remove(helpFile);
        QDir().rmdir(helpFile);
        QFile::remove(manual);
    }
    void InstallManual() {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(manual).absolutePath()));
        QFile f(manual);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    std::string exeDir;
    QString helpFile;
    QString manual;
    QString oldCurrent;
};

enum class Beside { Nothing, File, Folder };
enum class Current { ProgramFolder, Elsewhere, ElsewhereWithTheFile };

enum class Opens { HelpFile, Manual, Nothing };

// Every click asks again; the current directory, wherever the file dialogs left it, plays no
// part: the file is looked for where it is opened. Without it, an installed manual is opened
// with the desktop's opener; without either, the warning.
TEST_F(HelpTest, OpensTheFileBesideTheProgramOrTheManualOrWarns) {
    const struct {
        const char* name;
        Beside beside;
        Current current;
        bool manual;
        Opens opens;
    } cases[] = {
        {"beside the program, started there", Beside::File, Current::ProgramFolder, false,
         Opens::HelpFile},
        {"beside the program, the current directory elsewhere", Beside::File, Current::Elsewhere,
         false, Opens::HelpFile},
        {"beside the program and a manual installed", Beside::File, Current::Elsewhere, true,
         Opens::HelpFile},
        {"only in the current directory", Beside::Nothing, Current::ElsewhereWithTheFile, false,
         Opens::Nothing},
        {"a folder of that name beside the program", Beside::Folder, Current::ProgramFolder, false,
         Opens::Nothing},
        {"nowhere", Beside::Nothing, Current::Elsewhere, false, Opens::Nothing},
        {"nowhere, a manual installed", Beside::Nothing, Current::Elsewhere, true, Opens::Manual},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        started.clear();
        shown.clear();
        RemoveHelpFile();
        if (c.beside == Beside::File) {
            QFile f(helpFile);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        } else if (c.beside == Beside::Folder) {
            ASSERT_TRUE(QDir().mkdir(helpFile));
        }
        if (c.manual)
            InstallManual();
        TempFolder elsewhere;
        ASSERT_TRUE(elsewhere.IsValid());
        if (c.current == Current::ElsewhereWithTheFile) {
            ASSERT_TRUE(WriteBytes(elsewhere.Path("md5.chm"), ""));
        }
        ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(
            c.current == Current::ProgramFolder ? exeDir : elsewhere.Path())));

        Click(form->helpFsb);
        Click(form->helpFsb);

        QDir::setCurrent(oldCurrent);
        if (c.opens == Opens::Nothing) {
            EXPECT_TRUE(started.empty());
            ASSERT_EQ(shown.size(), 2u);
            for (const Shown& s : shown) {
                EXPECT_EQ(s.text, "Did not find out md5.chm in the document!");
                EXPECT_EQ(s.caption, "Warning");
                EXPECT_EQ(s.flags, MB_OK | MB_ICONWARNING);
            }
            continue;
        }
        ASSERT_EQ(started.size(), 2u);
        const QString document = c.opens == Opens::HelpFile
                                     ? QString::fromStdString(exeDir + "md5.chm")
                                     : QFileInfo(manual).absoluteFilePath();
        for (const TShellCommand& s : started) {
            EXPECT_EQ(s.Program, "xdg-open");
            const QUrl url = QUrl::fromLocalFile(document);
            EXPECT_EQ(s.Arguments, std::vector<std::string>{url.toEncoded().toStdString()});
            if (c.opens == Opens::HelpFile) {
                EXPECT_EQ(s.WorkingDirectory, exeDir);
            }
        }
        EXPECT_TRUE(shown.empty());
    }
}

// The package puts the manual in share/doc/korvane beside the program's bin/.
TEST(InstalledManual, LiesInTheSharedFolderBesideThePrograms) {
    EXPECT_EQ(InstalledManual("/usr/bin/korvane"), "/usr/share/doc/korvane/manual.html");
    EXPECT_EQ(InstalledManual("/opt/k/bin/korvane"), "/opt/k/share/doc/korvane/manual.html");
    EXPECT_EQ(InstalledManual("/bin/korvane"), "/share/doc/korvane/manual.html");
    EXPECT_EQ(InstalledManual("/korvane"), "");
}

class AboutTest : public ShellTest {
protected:
    // Clicks About and runs `whileShown` inside the modal showing; it has to close the box.
    // A box still open after five seconds is closed and the showing counts as stuck.
    void ShowAbout(const std::function<void()>& whileShown) {
        bool stuck = false;
        QTimer::singleShot(0, whileShown);
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&] {
            stuck = true;
            AboutForm->Close();
        });
        guard.start(5000);
        Click(form->aboutFsb);
        EXPECT_FALSE(stuck) << "the About box did not close";
        EXPECT_FALSE(AboutForm->Visible());
    }

    // Shows the box, notes where it stands, and closes it with Ok.
    QPoint ShowAboutAt() {
        QPoint place(-1, -1);
        ShowAbout([&] {
            EXPECT_TRUE(AboutForm->Visible());
            place = {AboutForm->Left(), AboutForm->Top()};
            Click(AboutForm->FlatSpeedButton1);
        });
        return place;
    }
};

TEST_F(AboutTest, HasTheLayoutsTexts) {
    EXPECT_EQ(AboutForm->Width(), 339);
    EXPECT_EQ(AboutForm->Height(), 211);
    const struct {
        TControl* control;
        QRect bounds;
        const char* caption;
    } controls[] = {
        {AboutForm->Shape1, {0, 0, 339, 211}, ""},
        {AboutForm->titleImg, {1, 0, 337, 23}, ""},
        {AboutForm->SpeedButton1, {318, 5, 16, 16}, "r"},
        {AboutForm->Label1, {6, 5, 135, 13}, "About Korvane"},
        {AboutForm->FlatSpeedButton1, {127, 178, 75, 25}, "Ok"},
        {AboutForm->Label2, {61, 39, 210, 28}, "Korvane"},
        {AboutForm->Label3, {22, 98, 296, 16}, "Copyright (C) 2026 The Korvane Team"},
        {AboutForm->Label4, {115, 117, 97, 16}, "Author:Korvane Team"},
        {AboutForm->Bevel1, {24, 141, 287, 13}, ""},
        {AboutForm->Image1, {273, 36, 16, 16}, ""},
        {AboutForm->Label5, {126, 70, 78, 13}, "V 2.0 Build 0123"},
    };
    for (const auto& c : controls) {
        SCOPED_TRACE(c.control->Name());
        EXPECT_EQ(c.control->Caption(), c.caption);
        const QRect bounds = QtWidget(c.control)->geometry();
        if (dynamic_cast<TLabel*>(c.control)) {
            // A label keeps its place and takes its text's size, inside the frame.
            EXPECT_EQ(bounds.topLeft(), c.bounds.topLeft());
            EXPECT_EQ(bounds.size(), QtWidget(c.control)->sizeHint());
            EXPECT_LT(bounds.right(), 338);
        } else {
            EXPECT_EQ(bounds, c.bounds);
        }
    }
    EXPECT_EQ(AboutForm->Label4->Hint(), "Write to Author");
    EXPECT_TRUE(AboutForm->Label4->ShowHint());
    EXPECT_EQ(AboutForm->SpeedButton1->Hint(), "Close");
    EXPECT_EQ(AboutForm->FlatSpeedButton1->Hint(), "");
}

// The first showing centres the box over the main window as it is at that moment; each
// quotient is cut toward zero and a place above or left of the screen's edge becomes 0.
struct FirstShowing {
    const char* name;
    bool rolledUp;
    QPoint main;
    QPoint expected;
};

void PrintTo(const FirstShowing& c, std::ostream* os) {
    *os << c.name;
}

class AboutFirstShowingTest : public AboutTest, public testing::WithParamInterface<FirstShowing> {};

TEST_P(AboutFirstShowingTest, CentresOverTheMainWindow) {
    const FirstShowing& c = GetParam();
    ShowMain();
    if (c.rolledUp)
        Click(form->sbScroll);
    form->SetLeft(c.main.x());
    form->SetTop(c.main.y());
    ASSERT_EQ(QPoint(form->Left(), form->Top()), c.main);
    EXPECT_EQ(ShowAboutAt(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(About, AboutFirstShowingTest,
                         testing::Values(
                             // (597 - 339) / 2 = 129 and (298 - 211) / 2 = 43
                             FirstShowing{"Full", false, {100, 200}, {229, 243}},
                             // rolled up, 24 high: (24 - 211) / 2 = -93, not -94
                             FirstShowing{"RolledUp", true, {100, 200}, {229, 107}},
                             FirstShowing{"RolledUpNearTheTop", true, {100, 60}, {229, 0}},
                             FirstShowing{"PartlyOffTheLeftEdge", false, {-200, 200}, {0, 243}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Window lists and task bars show the box as a named window of the main window's, never as a
// nameless window of its own.
TEST_F(AboutTest, IsANamedWindowOfTheMainWindow) {
    ShowMain();
    QString title;
    const QWindow* owner = nullptr;
    Qt::WindowType type = Qt::Widget;
    ShowAbout([&] {
        title = QtWidget(AboutForm)->windowTitle();
        owner = QtWidget(AboutForm)->windowHandle()->transientParent();
        type = QtWidget(AboutForm)->windowType();
        Click(AboutForm->FlatSpeedButton1);
    });
    EXPECT_EQ(title.toStdString(), "About");
    EXPECT_EQ(owner, QtWidget(form)->windowHandle());
    // X11 window managers keep only dialogs with the window they belong to.
    EXPECT_EQ(type, Qt::Dialog);
}

TEST_F(AboutTest, LaterShowingsStandWhereTheFirstStood) {
    ShowMain();
    const QPoint first = ShowAboutAt();
    form->SetLeft(form->Left() + 50);
    form->SetTop(form->Top() + 40);
    Click(form->sbScroll);
    EXPECT_EQ(ShowAboutAt(), first);
    EXPECT_EQ(ShowAboutAt(), first);
}

TEST_F(AboutTest, OkAndTheCloseGlyphBothClose) {
    ShowMain();
    for (TControl* closer : {static_cast<TControl*>(AboutForm->FlatSpeedButton1),
                             static_cast<TControl*>(AboutForm->SpeedButton1)}) {
        SCOPED_TRACE(closer->Name());
        ShowAbout([&] { Click(closer); });
        // Hidden, not destroyed: the main window takes input again and the box can come back.
        EXPECT_TRUE(QtWidget(form)->isVisible());
        EXPECT_EQ(QtWidget(AboutForm)->windowModality(), Qt::NonModal);
    }
}

// Return, Enter and Escape close the box from the keyboard as Ok does.
TEST_F(AboutTest, ReturnAndEscapePressOk) {
    ShowMain();
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        SCOPED_TRACE(key);
        ShowAbout([&] {
            QWidget* box = QtWidget(AboutForm);
            box->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(box));
            QTest::keyClick(box, key);
        });
    }
}

QImage PictureOf(TImage* image) {
    return QtPixmap(image).toImage();
}

// The box has no strip of its own: each showing copies the main window's, as it is then.
TEST_F(AboutTest, CopiesTheTitleStripAtEachShowing) {
    ShowMain();
    ASSERT_TRUE(AboutForm->titleImg->Picture.Empty());
    const QImage strip = PictureOf(form->titleImg);
    QImage inBox;
    ShowAbout([&] {
        inBox = PictureOf(AboutForm->titleImg);
        Click(AboutForm->SpeedButton1);
    });
    EXPECT_EQ(inBox, strip);

    form->titleImg->Picture.LoadFromResource(":/art/glyph.xpm");
    form->titleImg->PictureChanged();
    // A copy: the box's picture did not change with the main window's.
    EXPECT_EQ(PictureOf(AboutForm->titleImg), strip);
    ShowAbout([&] {
        inBox = PictureOf(AboutForm->titleImg);
        Click(AboutForm->SpeedButton1);
    });
    EXPECT_EQ(inBox, PictureOf(form->titleImg));
    EXPECT_NE(inBox, strip);
}

TEST_F(AboutTest, AuthorLabelTurnsBlueUnderThePointerAndBlackAfter) {
    QWidget* label = QtWidget(AboutForm->Label4);
    EXPECT_EQ(AboutForm->Label4->Font().Color, clWindowText);
    QEnterEvent enter(QPointF(5, 5), QPointF(120, 122), label->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(label, &enter);
    EXPECT_EQ(AboutForm->Label4->Font().Color, clBlue);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(label, &leave);
    EXPECT_EQ(AboutForm->Label4->Font().Color, clBlack);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0, 0, 0));
}

// Any button writes to the author: a valid mailto link with the subject's spaces encoded.
TEST_F(AboutTest, AnyPressOnTheAuthorOpensTheMailLink) {
    for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        SCOPED_TRACE(button);
        started.clear();
        QTest::mousePress(QtWidget(AboutForm->Label4), button);
        QTest::mouseRelease(QtWidget(AboutForm->Label4), button);
        ASSERT_EQ(started.size(), 1u);
        EXPECT_EQ(started[0].Program, "xdg-open");
        ASSERT_EQ(started[0].Arguments.size(), 1u);
        const std::string& link = started[0].Arguments[0];
        EXPECT_EQ(link, "mailto:team@korvane.example?subject=Suggestion%20to%20Korvane");
        const QUrl url(QString::fromStdString(link), QUrl::StrictMode);
        EXPECT_TRUE(url.isValid());
        EXPECT_EQ(url.scheme(), "mailto");
        EXPECT_EQ(url.path(), "team@korvane.example");
        EXPECT_EQ(QUrlQuery(url).queryItemValue("subject", QUrl::FullyDecoded),
                  "Suggestion to Korvane");
    }
    EXPECT_TRUE(shown.empty());
}

} // namespace
