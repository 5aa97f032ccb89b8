// The home-made title bar: dragging, rolling up, minimizing, closing and "On Top".
#include "Fixture.h"
#include "Seam.h"
#include "qt/Handles.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <tuple>
#include <vector>

namespace {

class TitleBarTest : public MainFormTest {
protected:
    QWidget* Window() const { return QtWidget(form); }
    QPoint Place() const { return {form->Left(), form->Top()}; }
    void Click(TControl* control) { QTest::mouseClick(QtWidget(control), Qt::LeftButton); }

    // Presses `button` at `at` (window coordinates) on whatever control lies there, moves the
    // pointer by each step in turn on the screen and releases it. Like the window system, it
    // sends every move and the release to the pressed control, in that control's coordinates.
    void Drag(QPoint at, Qt::MouseButton button, const std::vector<QPoint>& steps) {
        QWidget* pressed = Window()->childAt(at);
        ASSERT_NE(pressed, nullptr);
        QPoint pointer = Window()->mapToGlobal(at);
        QTest::mousePress(pressed, button, {}, pressed->mapFromGlobal(pointer));
        for (const QPoint step : steps) {
            pointer += step;
            QTest::mouseMove(pressed, pressed->mapFromGlobal(pointer));
        }
        QTest::mouseRelease(pressed, button, {}, pressed->mapFromGlobal(pointer));
    }
};

const std::vector<QPoint> Travel = {{30, 20}, {-45, 7}, {5, -60}, {1, 1}};
const QPoint TravelSum(-9, -32);

// Points of the title strip (the picture and the title text) and the three mouse buttons,
// with the window full or rolled up.
struct DragPoint {
    const char* name;
    QPoint at;
};
void PrintTo(const DragPoint& p, std::ostream* os) {
    *os << p.name;
}

const DragPoint StripPoints[] = {{"strip", {300, 10}}, {"title", {60, 11}}};

class TitleDragTest
    : public TitleBarTest,
      public testing::WithParamInterface<std::tuple<DragPoint, Qt::MouseButton, bool>> {};

TEST_P(TitleDragTest, WindowFollowsThePointer) {
    const auto [point, button, rolledUp] = GetParam();
    ShowMain();
    if (rolledUp)
        Click(form->sbScroll);
    TControl* expected =
        std::string(point.name) == "title" ? static_cast<TControl*>(form->titleLb) : form->titleImg;
    ASSERT_EQ(Window()->childAt(point.at), QtWidget(expected));
    const QPoint start = Place();
    const QSize size = Window()->size();

    Drag(point.at, button, Travel);

    EXPECT_EQ(Place(), start + TravelSum);
    EXPECT_EQ(Window()->size(), size);
}

INSTANTIATE_TEST_SUITE_P(TitleBar, TitleDragTest,
                         testing::Combine(testing::ValuesIn(StripPoints),
                                          testing::Values(Qt::LeftButton, Qt::RightButton,
                                                          Qt::MiddleButton),
                                          testing::Bool()),
                         [](const auto& info) {
                             const Qt::MouseButton b = std::get<1>(info.param);
                             return std::string(std::get<0>(info.param).name) +
                                    (b == Qt::LeftButton    ? "Left"
                                     : b == Qt::RightButton ? "Right"
                                                            : "Middle") +
                                    (std::get<2>(info.param) ? "RolledUp" : "Full");
                         });

TEST_F(TitleBarTest, PressesOffTheStripDoNotDrag) {
    ShowMain();
    const struct {
        const char* name;
        QPoint at;
        QWidget* control;
    } points[] = {
        {"glyph", {10, 11}, QtWidget(form->Image2)},
        {"roll button", {549, 13}, QtWidget(form->sbScroll)},
        {"minimize button", {566, 13}, QtWidget(form->sbMin)},
        {"close button", {585, 13}, QtWidget(form->sbClose)},
        {"frame just below the strip", {300, 23}, QtWidget(form->Shape1)},
        {"status cell", {100, 287}, QtWidget(form->Shape2)},
    };
    for (const auto& p : points) {
        SCOPED_TRACE(p.name);
        ASSERT_EQ(Window()->childAt(p.at), p.control);
        const QPoint start = Place();
        Drag(p.at, Qt::LeftButton, Travel);
        EXPECT_EQ(Place(), start);
    }
    EXPECT_FALSE(app->Terminated());
    EXPECT_EQ(form->Height(), 298);
}

// Once the button is released, moves reaching the strip leave the window where it is.
TEST_F(TitleBarTest, ReleaseEndsTheDrag) {
    ShowMain();
    Drag({300, 10}, Qt::LeftButton, {{10, 10}});
    const QPoint start = Place();
    QWidget* strip = QtWidget(form->titleImg);
    QMouseEvent move(QEvent::MouseMove, QPointF(320, 40), strip->mapToGlobal(QPointF(320, 40)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(strip, &move);
    EXPECT_EQ(Place(), start);
}

TEST_F(TitleBarTest, RollsUpToTheStripAndDownToTheFullHeight) {
    ShowMain();
    form->SetHeight(250); // rolling down goes to the fixed height, not to a remembered one
    const QPoint place = Place();

    Click(form->sbScroll);
    EXPECT_EQ(form->Height(), 24);
    EXPECT_EQ(form->Width(), 597);
    EXPECT_EQ(Place(), place);
    EXPECT_EQ(form->sbScroll->Caption(), "6");
    EXPECT_EQ(form->sbScroll->Hint(), "Show All");
    // The frame follows the window: its bottom line runs just below the strip.
    EXPECT_EQ(form->Shape1->Height(), 24);
    const QImage shown = Window()->grab().toImage();
    EXPECT_EQ(shown.height(), 24);
    EXPECT_EQ(shown.pixelColor(300, 23), QColor(Qt::black));
    EXPECT_EQ(shown.pixelColor(0, 12), QColor(Qt::black));

    Click(form->sbScroll);
    EXPECT_EQ(form->Height(), 298);
    EXPECT_EQ(form->Shape1->Height(), 298);
    EXPECT_EQ(Place(), place);
    EXPECT_EQ(form->sbScroll->Caption(), "5");
    EXPECT_EQ(form->sbScroll->Hint(), "Scroll Window");
}

TEST_F(TitleBarTest, MinimizingKeepsRollAndOnTopStates) {
    ShowMain();
    Click(form->ontopFcb);
    Click(form->sbScroll);
    Click(form->sbMin);
    EXPECT_TRUE(Window()->isMinimized());

    Window()->showNormal();
    EXPECT_FALSE(Window()->isMinimized());
    EXPECT_EQ(form->Height(), 24);
    EXPECT_EQ(form->sbScroll->Caption(), "6");
    EXPECT_TRUE(form->ontopFcb->Checked());
    EXPECT_TRUE(Window()->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
}

// The close button ends the message loop at once, rolled up as well.
TEST_F(TitleBarTest, CloseButtonEndsTheLoopWhenRolledUp) {
    bool stuck = false;
    QTimer::singleShot(0, [&] {
        Click(form->sbScroll);
        Click(form->sbClose);
    });
    QTimer::singleShot(5000, [&] {
        stuck = true;
        QCoreApplication::exit(1);
    });
    app->Run();
    EXPECT_FALSE(stuck);
    EXPECT_TRUE(app->Terminated());
    EXPECT_EQ(form->Height(), 24);
}

// The stay-on-top hint goes to the window in place: the same native window, shown, at the
// same place and size throughout.
TEST_F(TitleBarTest, OnTopSwitchesTheTopmostBandInPlace) {
    ShowMain();
    const QWindow* handle = Window()->windowHandle();
    const WId id = Window()->winId();
    const QRect geometry = Window()->geometry();
    for (const bool onTop : {true, false, true}) {
        SCOPED_TRACE(onTop ? "checked" : "unchecked");
        Click(form->ontopFcb);
        EXPECT_EQ(form->ontopFcb->Checked(), onTop);
        EXPECT_EQ(Window()->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint), onTop);
        EXPECT_EQ(Window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint), onTop);
        EXPECT_TRUE(Window()->windowFlags().testFlag(Qt::FramelessWindowHint));
        EXPECT_EQ(Window()->windowHandle(), handle);
        EXPECT_EQ(Window()->winId(), id);
        EXPECT_TRUE(Window()->isVisible());
        EXPECT_EQ(Window()->geometry(), geometry);
    }
}

// A window that has no native window yet gets one, and keeps the band when it is shown.
TEST_F(TitleBarTest, OnTopBeforeTheFirstShowing) {
    form->SetStayOnTop(form, true);
    ASSERT_NE(Window()->windowHandle(), nullptr);
    const WId id = Window()->winId();
    ShowMain();
    EXPECT_EQ(Window()->winId(), id);
    EXPECT_TRUE(Window()->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(form->Width(), 597);
    EXPECT_EQ(form->Height(), 298);
}

// The window system is asked to move the window at every press on the strip; the window moves
// itself only when it refuses (as the headless platform of the other tests does).
TEST_F(TitleBarTest, DragsAreHandedToTheWindowSystemWhereItTakesThem) {
    ShowMain();
    for (const bool taken : {true, false}) {
        SCOPED_TRACE(taken ? "taken" : "refused");
        int asked = 0;
        const ScopedSeam<decltype(TForm::StartSystemMoveSeam)> seam(TForm::StartSystemMoveSeam,
                                                                    [&](TForm& moved) {
                                                                        EXPECT_EQ(&moved, form);
                                                                        ++asked;
                                                                        return taken;
                                                                    });
        for (const DragPoint& point : StripPoints) {
            const QPoint start = Place();
            Drag(point.at, Qt::LeftButton, Travel);
            EXPECT_EQ(Place(), taken ? start : start + TravelSum) << point.name;
        }
        EXPECT_EQ(asked, 2);
    }
}

// Minimum and maximum size are the size itself, full and rolled up, so that tiling window
// managers and compositors float the window at its size rather than stretch it.
TEST_F(TitleBarTest, SizeIsFixedFullAndRolledUp) {
    ShowMain();
    for (const int height : {298, 24, 298}) {
        SCOPED_TRACE(height);
        EXPECT_EQ(Window()->minimumSize(), QSize(597, height));
        EXPECT_EQ(Window()->maximumSize(), QSize(597, height));
        EXPECT_EQ(Window()->size(), QSize(597, height));
        Click(form->sbScroll);
    }
    EXPECT_EQ(QtWidget(AboutForm)->minimumSize(), QSize(339, 211));
    EXPECT_EQ(QtWidget(AboutForm)->maximumSize(), QSize(339, 211));
}

// Where the window system cannot keep a window above the others (Wayland), "On Top" is offered
// disabled with a hint that says why; the window's look is otherwise the same.
class OnTopUnavailableTest : public TitleBarTest {
protected:
    // Set before the window is made, as the window system is there before the program.
    const ScopedSeam<std::function<bool()>> FNoTopmostBand{CanStayOnTopSeam, [] { return false; }};
};

TEST_F(OnTopUnavailableTest, SwitchIsDisabledAndSaysWhy) {
    ShowMain();
    EXPECT_FALSE(form->ontopFcb->Enabled());
    EXPECT_EQ(form->ontopFcb->Hint(), "Wayland does not let a program keep its window on top");
    EXPECT_TRUE(form->ontopFcb->ShowHint());
    Click(form->ontopFcb);
    EXPECT_FALSE(form->ontopFcb->Checked());
    EXPECT_FALSE(Window()->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(TitleBarTest, OnTopIsOfferedWhereTheWindowSystemKeepsWindowsAbove) {
    EXPECT_TRUE(form->ontopFcb->Enabled());
    EXPECT_EQ(form->ontopFcb->Hint(), "Window On Top");
}

} // namespace
