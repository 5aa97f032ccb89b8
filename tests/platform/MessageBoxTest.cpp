// The application's message box as the user gets it: a window of the main window's, so that it
// stands above it (On Top or not), and centred on the screen.
#include "BareForm.h"
#include "Dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <cstdlib>
#include <functional>

namespace {

enum class MainState { Shown, Hidden, Minimized };

struct SeenBox {
    bool shown = false;
    const QWindow* owner = nullptr;
    QRect geometry;
    QString caption, text;
};

class MessageBoxTest : public BareFormTest {
protected:
    void SetUp() override {
        BareFormTest::SetUp();
        // The first form made through the application is its main window.
        app->CreateForm(main);
    }

    // Runs `show`, which must bring up a box, notes what it was and presses its OK.
    SeenBox Watch(const std::function<void()>& show) {
        SeenBox seen;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            seen.shown = true;
            seen.owner = box->windowHandle()->transientParent();
            seen.geometry = box->frameGeometry();
            seen.caption = box->windowTitle();
            seen.text = box->text();
            box->button(QMessageBox::Ok)->click();
        });
        // A box nobody could find is closed all the same, and the case fails.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] {
            if (QWidget* w = QApplication::activeModalWidget())
                w->close();
        });
        guard.start(5000);
        show();
        return seen;
    }

    void PutMain(MainState state) {
        QtWidget(main)->resize(200, 100);
        if (state == MainState::Hidden)
            return;
        main->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(QtWidget(main)));
        if (state == MainState::Minimized)
            app->Minimize();
    }

    TForm* main = nullptr;
};

TEST_F(MessageBoxTest, BelongsToTheMainWindowWhileItIsOnScreen) {
    const struct {
        const char* name;
        MainState state;
        bool owned;
    } cases[] = {
        {"main window shown", MainState::Shown, true},
        {"main window not shown yet", MainState::Hidden, false},
        {"main window minimized", MainState::Minimized, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PutMain(c.state);
        const SeenBox seen =
            Watch([&] { app->MessageBox("Text", "Caption", MB_OK | MB_ICONINFORMATION); });
        ASSERT_TRUE(seen.shown);
        EXPECT_EQ(seen.owner, c.owned ? QtWidget(main)->windowHandle() : nullptr);
        QtWidget(main)->showNormal();
        main->Hide();
    }
}

// Qt centres a box over the window it belongs to; the platform's box stands in the middle of
// the screen, whatever the place of the main window.
TEST_F(MessageBoxTest, StandsInTheMiddleOfTheScreen) {
    PutMain(MainState::Shown);
    main->SetLeft(10);
    main->SetTop(10);
    const SeenBox seen = Watch([&] { app->MessageBox("Text", "Caption", MB_OK); });
    ASSERT_TRUE(seen.shown);
    ASSERT_NE(seen.owner, nullptr);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(std::abs(seen.geometry.center().x() - area.center().x()), 1);
    EXPECT_LE(std::abs(seen.geometry.center().y() - area.center().y()), 1);
}

// The message dialog and the exception box are the same box.
TEST_F(MessageBoxTest, MessageDialogAndExceptionBoxBelongToTheMainWindow) {
    PutMain(MainState::Shown);
    const SeenBox warning = Watch([] {
        MessageDlg("Did not find out md5.chm in the document!", TMsgDlgType::mtWarning,
                   {TMsgDlgBtn::mbOK}, 0);
    });
    ASSERT_TRUE(warning.shown);
    EXPECT_EQ(warning.caption, "Warning");
    EXPECT_EQ(warning.owner, QtWidget(main)->windowHandle());

    const Exception error("Cannot create file /x.md5");
    const SeenBox exception = Watch([&] { app->ShowException(&error); });
    ASSERT_TRUE(exception.shown);
    EXPECT_EQ(exception.text, "Cannot create file /x.md5.");
    EXPECT_EQ(exception.owner, QtWidget(main)->windowHandle());
}

} // namespace
