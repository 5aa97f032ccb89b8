// What a screen reader finds in the two windows: every control with its role and a name, the
// artwork passed over.
#include "Fixture.h"
#include "Seam.h"
#include "Shell.h"
#include "qt/Handles.h"

#include <QAccessible>
#include <QTest>
#include <QWidget>
#include <string>
#include <vector>

namespace {

// Qt owns the interface returned, so callers must not delete it; it is null when Qt has none for
// the widget.
QAccessibleInterface* Accessible(const TControl* control) {
    return QAccessible::queryAccessibleInterface(QtWidget(control));
}

struct Expected {
    TControl* control;
    QAccessible::Role role;
    std::string name; // empty: decoration, passed over
};

// The fatal assertion leaves only this helper: controls later in the list go unchecked, while the
// calling test carries on.
void ExpectAccessible(const std::vector<Expected>& controls) {
    for (const Expected& c : controls) {
        // Names the control in a failure message, since the checks below are the same lines for
        // the whole list.
        SCOPED_TRACE(c.control->Name());
        QAccessibleInterface* a = Accessible(c.control);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->role(), c.role);
        EXPECT_EQ(a->text(QAccessible::Name).toStdString(), c.name);
        // Decoration is passed over; what the user can use shows while its window does.
        EXPECT_EQ(a->state().invisible, c.name.empty() || !QtWidget(c.control)->isVisible());
    }
}

class AccessibleNamesTest : public MainFormTest {};

TEST_F(AccessibleNamesTest, MainWindowControlsHaveRolesAndNames) {
    ShowMain();
    // Known texts go into the status cells first, because the table below expects the same strings
    // as their accessible names.
    form->Label1->SetCaption("Sum is 2 Files");
    form->Label2->SetCaption("Operated 2 Files");
    form->Label3->SetCaption("Completed");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(QtWidget(form)));
    QTest::qWait(50);
    using R = QAccessible::Role;
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(QtWidget(form));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), R::Window);
    EXPECT_EQ(window->text(QAccessible::Name), QtWidget(form)->windowTitle());
    ExpectAccessible({
        {form->Shape1, R::Graphic, ""},
        {form->titleImg, R::Graphic, ""},
        {form->Image2, R::Graphic, ""},
        {form->sbClose, R::Button, "Close"},
        {form->sbMin, R::Button, "Minimize"},
        {form->sbScroll, R::Button, "Scroll Window"},
        {form->titleLb, R::StaticText, AppTitle},
        {form->checkLv, R::Table, "Checklist"},
        {form->openFsb, R::Button, "Open"},
        {form->ontopFcb, R::CheckBox, "On Top"},
        {form->saveFsb, R::Button, "Save"},
        {form->aboutFsb, R::Button, "About"},
        {form->helpFsb, R::Button, "Help"},
        {form->stepFg, R::ProgressBar, "Progress"},
        {form->Shape2, R::Graphic, ""},
        {form->Shape3, R::Graphic, ""},
        {form->Shape4, R::Graphic, ""},
        // The status cells read as the text they show.
        {form->Label1, R::StaticText, "Sum is 2 Files"},
        {form->Label2, R::StaticText, "Operated 2 Files"},
        {form->Label3, R::StaticText, "Completed"},
    });
}

// The roll button's name follows its hint: "Show All" while the window is rolled up.
TEST_F(AccessibleNamesTest, RollButtonIsNamedByWhatItDoesNow) {
    // The name is queried afresh after each click, and the second click checks that it also
    // changes back.
    ShowMain();
    QTest::mouseClick(QtWidget(form->sbScroll), Qt::LeftButton);
    EXPECT_EQ(Accessible(form->sbScroll)->text(QAccessible::Name), "Show All");
    QTest::mouseClick(QtWidget(form->sbScroll), Qt::LeftButton);
    EXPECT_EQ(Accessible(form->sbScroll)->text(QAccessible::Name), "Scroll Window");
}

TEST_F(AccessibleNamesTest, AboutBoxButtonsAndMailLinkAreNamed) {
    ShowMain();
    // The box is shown and exposed before the checks, so its named controls are tested in their
    // visible state.
    AboutForm->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(QtWidget(AboutForm)));
    using R = QAccessible::Role;
    ExpectAccessible({
        {AboutForm->Shape1, R::Graphic, ""},
        {AboutForm->titleImg, R::Graphic, ""},
        {AboutForm->SpeedButton1, R::Button, "Close"},
        {AboutForm->Label1, R::StaticText, "About Korvane"},
        {AboutForm->FlatSpeedButton1, R::Button, "Ok"},
        {AboutForm->Label2, R::StaticText, "Korvane"},
        {AboutForm->Label4, R::Link, AboutForm->Label4->Caption()},
        {AboutForm->Image1, R::Graphic, ""},
        {AboutForm->Label5, R::StaticText, AboutForm->Label5->Caption()},
    });
    // The link's name is its caption, checked above; what the link does is found in the
    // description instead.
    EXPECT_EQ(Accessible(AboutForm->Label4)->text(QAccessible::Description), "Write to Author");

    // The link's action writes to the author, as a press on it does.
    std::vector<TShellCommand> started;
    {
        const ScopedSeam<decltype(ShellExecuteSeam)> seam(
            ShellExecuteSeam, [&](const TShellCommand& c) { started.push_back(c); });
        Accessible(AboutForm->Label4)
            ->actionInterface()
            ->doAction(QAccessibleActionInterface::pressAction());
    }
    // Fatal, because the next line indexes the first command.
    ASSERT_EQ(started.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test: 0
    // when the argument begins with "mailto:", npos otherwise.
    EXPECT_EQ(started[0].Arguments.at(0).rfind("mailto:", 0), 0u);
}

} // namespace
