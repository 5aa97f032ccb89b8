// The window's deferred repaints come at most once a frame. (The list view's rows and the
// gauge's immediate repaints are tested on forms of their own: tests/platform.)
#include "Fixture.h"
#include "qt/Handles.h"

#include <QEvent>
#include <QLabel>
#include <QTest>

namespace {

class ChecklistViewTest : public MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        ShowMain();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(QtWidget(form)));
    }
};

// Counts the paints a widget gets, and for a label the text it painted last.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* w) : FWidget(w) { w->installEventFilter(this); }
    ~PaintCounter() override { FWidget->removeEventFilter(this); }
    int Paints() const { return FPaints; }
    QString LastText() const { return FLastText; }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            ++FPaints;
            if (auto* label = qobject_cast<QLabel*>(FWidget))
                FLastText = label->text();
        }
        return false;
    }

private:
    QWidget* FWidget;
    int FPaints = 0;
    QString FLastText;
};

// A status cell changed for every file of a batch, with the event loop run after each, is
// painted far fewer times than it changed, and its last text is painted in the end.
TEST_F(ChecklistViewTest, StatusCellsArePaintedAtMostOnceAFrame) {
    QTest::qWait(50);
    PaintCounter counter(QtWidget(form->Label1));
    constexpr int changes = 200;
    for (int i = 1; i <= changes; ++i) {
        form->Label1->SetCaption("Sum is " + std::to_string(i) + " Files");
        QCoreApplication::processEvents();
    }
    EXPECT_LT(counter.Paints(), changes / 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return counter.LastText() == "Sum is 200 Files"; }, 1000))
        << "the last text was never painted";
}

} // namespace
