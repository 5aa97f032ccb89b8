// Bringing a form forward for a later start: restored, shown, raised and active, whatever it
// was; and the launch time a startup id carries.
#include "Activation.h"
#include "BareForm.h"

#include <QGuiApplication>
#include <QWindow>

namespace {

// The digits after the last "_TIME" count, so "kde_TIME1_TIME42" gives 42. 0 means no usable time:
// no marker, nothing or a non-digit after it, or a number past 4294967295, the largest 32-bit
// value.
TEST(StartupId, CarriesTheTimeOfTheLaunch) {
    const struct {
        const char* id;
        unsigned long time;
    } cases[] = {
        {"openbox-123-host-xdg-open-0_TIME18834", 18834},
        {"kde_TIME1_TIME42", 42},
        {"_TIME4294967295", 4294967295ul},
        {"_TIME4294967296", 0}, // beyond an X time
        {"host-launch-1", 0},
        {"launch_TIME", 0},
        {"launch_TIMEx12", 0},
        {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StartupIdTime(c.id), c.time) << c.id;
}

enum class State { Behind, Minimized, Hidden };

class ActivateWindowTest : public BareFormTest {};

// One form passes through the three states in turn, so each round starts from what the previous
// one left.
TEST_F(ActivateWindowTest, BringsTheFormForwardWhateverItsState) {
    ShowSized(200, 100);
    auto* other = new TForm(app.get());
    QtWidget(other)->resize(200, 100);
    other->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(QtWidget(other)));
    for (const State state : {State::Behind, State::Minimized, State::Hidden}) {
        SCOPED_TRACE(static_cast<int>(state));
        // The other form must be active first; otherwise the form could still be active from the
        // round before, and the checks below would prove nothing.
        QtWidget(other)->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(QtWidget(other)));
        if (state == State::Minimized)
            QtWidget(form)->showMinimized();
        else if (state == State::Hidden)
            form->Hide();

        // The first round passes an empty id, the later two one that carries the time 1234, so
        // both kinds of start are covered.
        ActivateWindow(form, state == State::Behind ? "" : "launch_TIME1234");

        EXPECT_TRUE(QtWidget(form)->isVisible());
        EXPECT_FALSE(QtWidget(form)->isMinimized());
        EXPECT_TRUE(QTest::qWaitForWindowActive(QtWidget(form)));
        EXPECT_EQ(QGuiApplication::focusWindow(), QtWidget(form)->windowHandle());
    }
}

} // namespace
