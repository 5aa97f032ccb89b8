/*
 * Checks the main window as it first appears: captions, sizes, colours, places, stacking and
 * hints. Tests read a control through its own properties, or through QtWidget when the geometry,
 * pixels or stacking of the Qt widget matter. Those that look at widgets call ShowMain first. The
 * hint tests move the pointer and then poll VisibleHintWindow, because a hint comes and goes on a
 * delay.
 */
#include "Fixture.h"
#include "qt/Handles.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <set>

namespace {

// Renders the whole widget on each call. The coordinates index the grabbed image, so they match
// widget coordinates only at a device pixel ratio of 1.
QColor PixelAt(QWidget* w, int x, int y) {
    return w->grab().toImage().pixelColor(x, y);
}

TEST_F(MainFormTest, StartsAsTheLayoutDescribes) {
    ShowMain();
    EXPECT_EQ(form->Width(), 597);
    EXPECT_EQ(form->Height(), 298);
    EXPECT_EQ(form->titleLb->Caption(), "Korvane[V 2.0 Build 0123]");
    // This has to stop the test on failure, since the columns are indexed next.
    ASSERT_EQ(form->checkLv->Columns().size(), 2u);
    EXPECT_EQ(form->checkLv->Columns()[0].Caption, "FileName");
    EXPECT_EQ(form->checkLv->Columns()[0].Width, 280);
    EXPECT_EQ(form->checkLv->Columns()[1].Caption, "MD5");
    EXPECT_EQ(form->checkLv->Columns()[1].Width, 300);
    EXPECT_EQ(form->checkLv->Items()->Count(), 0);
    EXPECT_EQ(form->stepFg->Progress(), 0);
    EXPECT_EQ(form->Label1->Caption(), "");
    EXPECT_EQ(form->Label2->Caption(), "");
    EXPECT_EQ(form->Label3->Caption(), "");
    EXPECT_FALSE(form->ontopFcb->Checked());
}

TEST_F(MainFormTest, FrameIsBlackOverTheFaceColour) {
    ShowMain();
    QWidget* w = QtWidget(form);
    EXPECT_EQ(PixelAt(w, 0, 150), QColor(0, 0, 0));
    // The window is 597 wide, so 596 is its last column.
    EXPECT_EQ(PixelAt(w, 596, 150), QColor(0, 0, 0));
    // Row 243 falls in the gap between the gauge, which ends at row 239 (220 + 20 - 1), and the
    // buttons, which start at 246, so the bare face shows there.
    EXPECT_EQ(PixelAt(w, 10, 243), QColor(218, 216, 209));
}

} // namespace

namespace {

TEST_F(MainFormTest, ControlsStandWhereTheUserSeesThem) {
    ShowMain();
    const struct {
        TControl* control;
        QRect where;
    } cases[] = {
        {form->titleImg, {1, 0, 595, 23}},    {form->Image2, {2, 3, 17, 17}},
        {form->sbClose, {577, 5, 16, 16}},    {form->sbMin, {558, 5, 16, 16}},
        {form->sbScroll, {541, 5, 16, 16}},   {form->checkLv, {4, 26, 590, 189}},
        {form->stepFg, {26, 220, 546, 20}},   {form->openFsb, {128, 246, 75, 25}},
        {form->saveFsb, {216, 246, 75, 25}},  {form->helpFsb, {305, 246, 75, 25}},
        {form->aboutFsb, {395, 246, 75, 25}}, {form->ontopFcb, {15, 248, 68, 17}},
        {form->Shape2, {2, 277, 189, 19}},    {form->Shape3, {190, 277, 205, 19}},
        {form->Shape4, {394, 277, 201, 19}},  {form->Shape1, {0, 0, 597, 298}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QtWidget(c.control)->geometry(), c.where) << c.control->Name();
    // The labels are held to their position alone; their sizes are left free.
    EXPECT_EQ(QtWidget(form->titleLb)->pos(), QPoint(24, 6));
    EXPECT_EQ(QtWidget(form->Label1)->pos(), QPoint(5, 280));
    EXPECT_EQ(QtWidget(form->Label2)->pos(), QPoint(193, 280));
    EXPECT_EQ(QtWidget(form->Label3)->pos(), QPoint(397, 280));
}

// The list and the check box have windows of their own and lie above the painted controls.
TEST_F(MainFormTest, WindowedControlsLieOnTop) {
    ShowMain();
    QWidget* w = QtWidget(form);
    // childAt returns the deepest widget at the point, which for the list may be a child such as
    // its viewport, so ancestry is tested instead of equality.
    EXPECT_TRUE(QtWidget(form->checkLv)->isAncestorOf(w->childAt(300, 100)));
    EXPECT_EQ(w->childAt(20, 256), QtWidget(form->ontopFcb));
}

TEST_F(MainFormTest, OnlyTheButtonsAndOnTopShowHints) {
    const std::set<std::string> withHints = {"sbClose", "sbMin",   "sbScroll", "openFsb",
                                             "saveFsb", "helpFsb", "aboutFsb", "ontopFcb"};
    // Works in both directions: a control outside the set fails if it shows a hint. Components
    // that are not controls are passed over.
    for (int i = 0; i < form->ComponentCount(); ++i)
        if (auto* c = dynamic_cast<TControl*>(form->Components(i))) {
            EXPECT_EQ(c->ShowHint(), withHints.count(c->Name()) == 1) << c->Name();
        }
    EXPECT_EQ(form->openFsb->Hint(), "Open Any Files");
    EXPECT_EQ(form->ontopFcb->Hint(), "Window On Top");
    EXPECT_EQ(form->sbScroll->Hint(), "Scroll Window");
}

QWidget* VisibleHintWindow() {
    // Finds the hint by its window type among all top-level widgets, and gives null when none is
    // visible.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowType() == Qt::ToolTip)
            return w;
    return nullptr;
}

TEST_F(MainFormTest, HintShowsAfterThePointerRestsAndNotOnTheList) {
    ShowMain();
    if (!QTest::qWaitForWindowExposed(QtWidget(form)))
        GTEST_SKIP() << "the window is not exposed on this platform";
    QTest::mouseMove(QtWidget(form->openFsb), QPoint(30, 10));
    QTest::qWait(200);
    EXPECT_EQ(VisibleHintWindow(), nullptr) << "too early";
    EXPECT_TRUE(QTest::qWaitFor([] { return VisibleHintWindow() != nullptr; }, 2000));

    QTest::mouseMove(QtWidget(form->checkLv), QPoint(200, 100));
    EXPECT_TRUE(QTest::qWaitFor([] { return VisibleHintWindow() == nullptr; }, 2000));
    // The button's hint has gone by now; this further wait gives the list time to raise one of its
    // own.
    QTest::qWait(900);
    EXPECT_EQ(VisibleHintWindow(), nullptr);
}

} // namespace

namespace {

// Where the pointer rests on a button that shows a hint, relative to the screen's edges.
struct HintCase {
    // Also becomes the test's name suffix, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    bool atRight;
    bool atBottom;
};

void PrintTo(const HintCase& c, std::ostream* os) {
    *os << c.name;
}

class HintPlace : public MainFormTest, public testing::WithParamInterface<HintCase> {};

// A hint lies wholly inside the screen's available area and never under the pointer: below it
// where there is room, above it at the bottom edge.
TEST_P(HintPlace, StaysOnTheScreenBesideThePointer) {
    const HintCase& c = GetParam();
    ShowMain();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(QtWidget(form)));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // QRect::right() is the last column inside the area: with columns 0 to 1919 the pointer goes
    // to 1916.
    const QPoint pointer(c.atRight ? area.right() - 3 : area.center().x(),
                         c.atBottom ? area.bottom() - 3 : area.center().y());
    QWidget* button = QtWidget(form->openFsb);
    const QPoint inButton(button->width() / 2, button->height() / 2);
    const QPoint buttonInWindow = button->mapTo(QtWidget(form), inButton);
    // Moves the window so that the button's centre lands on the chosen point. With the button at
    // (128, 246) and its centre at (37, 12), the offset is (165, 258), so a pointer at x 1916 puts
    // the window's left at 1751, partly off the screen.
    form->SetLeft(pointer.x() - buttonInWindow.x());
    form->SetTop(pointer.y() - buttonInWindow.y());
    // The move may take effect late, and the hint's place is judged against this global point, so
    // the pointer waits for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->mapToGlobal(inButton) == pointer; }));

    QTest::mouseMove(button, inButton);
    ASSERT_TRUE(QTest::qWaitFor([] { return VisibleHintWindow() != nullptr; }, 3000));
    const QRect hint = VisibleHintWindow()->geometry();
    EXPECT_TRUE(area.contains(hint))
        << hint.x() << "," << hint.y() << " " << hint.width() << "x" << hint.height();
    EXPECT_FALSE(hint.contains(pointer));
    // Only the bottom edge changes the side; the right edge is covered by the containment check
    // above.
    if (c.atBottom)
        EXPECT_LT(hint.bottom(), pointer.y());
    else
        EXPECT_GT(hint.top(), pointer.y());
}

INSTANTIATE_TEST_SUITE_P(Hints, HintPlace,
                         testing::Values(HintCase{"AwayFromTheEdges", false, false},
                                         HintCase{"AtTheRightEdge", true, false},
                                         HintCase{"AtTheBottomEdge", false, true},
                                         HintCase{"AtTheBottomRightCorner", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
