// What a screen reader learns of the self-painted controls: roles, names, the gauge's value and
// how often it hears of a new one.
#include "qt/Accessible.h"
#include "BareForm.h"
#include "Buttons.h"
#include "ExtCtrls.h"
#include "FlatControls.h"
#include "Seam.h"
#include "StdCtrls.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QEvent>
#include <QTest>
#include <vector>

namespace {

QAccessibleInterface* Accessible(const TControl* control) {
    return QAccessible::queryAccessibleInterface(QtWidget(control));
}

class GaugeAccessTest : public BareControlTest<TFlatGauge> {};

TEST_F(GaugeAccessTest, IsAProgressBarWithItsValue) {
    control->SetAccessibleName("Progress");
    control->SetProgress(37);
    QAccessibleInterface* a = Accessible(control);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::ProgressBar);
    EXPECT_EQ(a->text(QAccessible::Name), "Progress");
    EXPECT_EQ(a->text(QAccessible::Value), "37 %");
    QAccessibleValueInterface* value = a->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->currentValue().toInt(), 37);
    EXPECT_EQ(value->minimumValue().toInt(), 0);
    EXPECT_EQ(value->maximumValue().toInt(), 100);
    // Only the program moves the gauge.
    value->setCurrentValue(80);
    EXPECT_EQ(control->Progress(), 37);
}

// Counts the gauge's paints.
class PaintCounter : public QObject {
public:
    int Paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            ++Paints;
        return false;
    }
};

// A file moves the gauge a hundred times; a screen reader hears of no more values than were
// painted, and of the last one.
TEST_F(GaugeAccessTest, AnnouncesNoMoreOftenThanItPaints) {
    ShowAt(10, 10, 546, 20);
    std::vector<int> announced;
    const ScopedSeam<decltype(AnnounceValueSeam)> listener(AnnounceValueSeam,
                                                           [&](QObject* widget, int value) {
                                                               EXPECT_EQ(widget, QtWidget(control));
                                                               announced.push_back(value);
                                                           });
    PaintCounter counter;
    QtWidget(control)->installEventFilter(&counter);
    for (int value = 1; value <= 100; ++value) {
        control->SetProgress(value);
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !announced.empty() && announced.back() == 100; }))
        << "the last value was never told";
    QTest::qWait(50);
    EXPECT_LE(static_cast<int>(announced.size()), counter.Paints);
    for (size_t i = 1; i < announced.size(); ++i)
        EXPECT_LT(announced[i - 1], announced[i]) << "a value told twice or out of order";
}

class SpeedButtonAccessTest : public BareControlTest<TSpeedButton> {};

// The glyph ("r", "6") means nothing read out: the hint names the button, and follows it.
TEST_F(SpeedButtonAccessTest, IsAButtonNamedByItsHint) {
    control->SetCaption("5");
    control->SetHint("Scroll Window");
    QAccessibleInterface* a = Accessible(control);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::Button);
    EXPECT_EQ(a->text(QAccessible::Name), "Scroll Window");
    control->SetCaption("6");
    control->SetHint("Show All");
    EXPECT_EQ(a->text(QAccessible::Name), "Show All");
    ASSERT_NE(a->actionInterface(), nullptr);
    EXPECT_TRUE(
        a->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
}

class FlatButtonAccessTest : public BareControlTest<TFlatSpeedButton> {};

TEST_F(FlatButtonAccessTest, IsAButtonNamedByItsCaptionWithoutTheAccelerator) {
    control->SetCaption("&Open");
    control->SetHint("Open Any Files");
    QAccessibleInterface* a = Accessible(control);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::Button);
    EXPECT_EQ(a->text(QAccessible::Name), "Open");
    EXPECT_EQ(a->text(QAccessible::Description), "Open Any Files");
}

class CheckBoxAccessTest : public BareControlTest<TFlatCheckBox> {};

TEST_F(CheckBoxAccessTest, IsACheckBoxThatSaysWhetherItIsChecked) {
    control->SetCaption("On Top");
    QAccessibleInterface* a = Accessible(control);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::CheckBox);
    EXPECT_EQ(a->text(QAccessible::Name), "On Top");
    EXPECT_FALSE(a->state().checked);
    control->SetChecked(true);
    EXPECT_TRUE(a->state().checked);
}

class ImageAccessTest : public BareControlTest<TImage> {};

// A picture nobody named is decoration: a screen reader passes over it.
TEST_F(ImageAccessTest, IsDecorativeUntilNamed) {
    ShowAt(0, 0, 17, 17);
    QAccessibleInterface* a = Accessible(control);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::Graphic);
    EXPECT_TRUE(a->state().invisible);
    control->SetAccessibleName("Program glyph");
    EXPECT_EQ(a->text(QAccessible::Name), "Program glyph");
    EXPECT_FALSE(a->state().invisible);
}

class LabelAccessTest : public BareControlTest<TLabel> {};

// A label that shows the hand pointer and takes presses is a link whose action is the press; a
// plain label is text, and so is one that takes presses for something else (the title, which
// drags the window).
TEST_F(LabelAccessTest, IsALinkWhenItShowsTheHandAndTakesPresses) {
    control->SetCaption("Author:Someone");
    control->SetHint("Write to Author");
    {
        QAccessibleInterface* a = Accessible(control);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->role(), QAccessible::StaticText);
        EXPECT_EQ(a->text(QAccessible::Name), "Author:Someone");
    }
    auto* link = new TLabel(form);
    SetQtParent(link, QtWidget(form));
    int presses = 0;
    link->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++presses; };
    link->SetCaption("Author:Someone");
    link->SetHint("Write to Author");
    QAccessibleInterface* a = Accessible(link);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::StaticText);
    link->SetCursor(TCursor::crHandPoint);
    EXPECT_EQ(a->role(), QAccessible::Link);
    EXPECT_EQ(a->text(QAccessible::Name), "Author:Someone");
    EXPECT_EQ(a->text(QAccessible::Description), "Write to Author");
    ASSERT_NE(a->actionInterface(), nullptr);
    a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(presses, 1);
}

} // namespace
