// The checklist's rows change at once while its view catches up on a short timer, and the
// window's deferred repaints come at most once a frame while the gauge's come at once.
#include "BatchSupport.h"
#include "Fixture.h"
#include "qt/Handles.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QLabel>

namespace {

class ChecklistViewTest : public MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        ShowMain();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(QtWidget(form)));
    }
    QAbstractItemModel* Model() {
        return static_cast<QAbstractItemView*>(QtWidget(form->checkLv))->model();
    }
    TListItem* Append(const std::string& caption) {
        TListItem* item = form->checkLv->Items()->Add();
        item->SetCaption(caption);
        return item;
    }
};

TEST_F(ChecklistViewTest, RowsCountAtOnceAndTheViewCatchesUp) {
    for (int i = 0; i < 5; ++i)
        Append("row " + std::to_string(i));
    EXPECT_EQ(form->checkLv->Items()->Count(), 5);
    EXPECT_EQ((*form->checkLv->Items())[4]->Caption(), "row 4");
    EXPECT_TRUE(QTest::qWaitFor([&] { return Model()->rowCount() == 5; }));
    EXPECT_EQ(Shown(form, 4, 0), "row 4");
    // A sub-item added once the view knows the row shows as well.
    (*form->checkLv->Items())[4]->SubItems.Add("d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Shown(form, 4, 1), "d41d8cd98f00b204e9800998ecf8427e");
}

// The selection is the view's: asking for it brings the view up to date first.
TEST_F(ChecklistViewTest, ANewRowCanBeSelectedAtOnce) {
    Append("first");
    TListItem* second = Append("second");
    form->checkLv->SetSelected(second);
    EXPECT_EQ(form->checkLv->Selected(), second);
    EXPECT_TRUE(second->Selected());
    EXPECT_EQ(form->checkLv->SelCount(), 1);
}

TEST_F(ChecklistViewTest, RowsRemovedBeforeTheViewHeardOfThem) {
    Append("a");
    EXPECT_TRUE(QTest::qWaitFor([&] { return Model()->rowCount() == 1; }));
    Append("b");
    Append("c");
    form->checkLv->Items()->Delete(1); // "b", not yet shown
    form->checkLv->Items()->Delete(0); // "a", shown
    EXPECT_EQ(form->checkLv->Items()->Count(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Model()->rowCount() == 1; }));
    EXPECT_EQ(Shown(form, 0, 0), "c");

    Append("d");
    form->checkLv->Items()->Clear();
    EXPECT_EQ(Model()->rowCount(), 0);
    QTest::qWait(2 * 40);
    EXPECT_EQ(Model()->rowCount(), 0) << "a cleared row reached the view";
}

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

TEST_F(ChecklistViewTest, TheGaugeRepaintsAtOnceEveryTime) {
    PaintCounter counter(QtWidget(form->stepFg));
    for (int v = 1; v <= 100; ++v)
        form->stepFg->SetProgress(v);
    EXPECT_EQ(counter.Paints(), 100);
}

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
