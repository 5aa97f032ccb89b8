// The window's repaints, the gauge's included, come at most once a frame, and each frame shows
// the rows appended before it. (The list view's rows are tested on a form of their own:
// tests/platform.)
#include "Fixture.h"
#include "qt/Handles.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QTest>
#include <functional>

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

// Counts the paints a widget gets, and notes what it showed at the last one.
class PaintCounter : public QObject {
public:
    PaintCounter(QWidget* w, std::function<QString(QWidget*)> shown)
        : FWidget(w), FShown(std::move(shown)) {
        w->installEventFilter(this);
    }
    ~PaintCounter() override { FWidget->removeEventFilter(this); }
    int Paints() const { return FPaints; }
    QString LastShown() const { return FLastShown; }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            ++FPaints;
            FLastShown = FShown(FWidget);
        }
        return false;
    }

private:
    QWidget* FWidget;
    std::function<QString(QWidget*)> FShown;
    int FPaints = 0;
    QString FLastShown;
};

// A status cell or the gauge changed for every file of a batch, with the event loop run after
// each, is painted far fewer times than it changed, and its last state is painted in the end.
TEST_F(ChecklistViewTest, CellsAndGaugeArePaintedAtMostOnceAFrame) {
    const struct {
        const char* what;
        TControl* control;
        std::function<void(int)> change;
        std::function<QString(QWidget*)> shown;
    } cases[] = {
        {"status cell", form->Label1,
         [&](int i) { form->Label1->SetCaption("Sum is " + std::to_string(i) + " Files"); },
         [](QWidget* w) { return static_cast<QLabel*>(w)->text(); }},
        {"gauge", form->stepFg, [&](int i) { form->stepFg->SetProgress(i % 2 ? 100 : i / 2); },
         [&](QWidget*) { return QString::number(form->stepFg->Progress()); }},
    };
    constexpr int changes = 200;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTest::qWait(50);
        PaintCounter counter(QtWidget(c.control), c.shown);
        for (int i = 1; i <= changes; ++i) {
            c.change(i);
            QCoreApplication::processEvents();
        }
        const QString last = c.shown(QtWidget(c.control));
        EXPECT_LT(counter.Paints(), changes / 2);
        EXPECT_TRUE(QTest::qWaitFor([&] { return counter.LastShown() == last; }, 1000))
            << "the last state was never painted";
    }
}

// Whenever the list is painted, it shows every row appended before: the row of a file being
// read is on screen with the first frame after it was appended.
TEST_F(ChecklistViewTest, EveryFrameShowsTheRowsAppendedBeforeIt) {
    QWidget* viewport = static_cast<QAbstractScrollArea*>(QtWidget(form->checkLv))->viewport();
    std::vector<std::pair<int, int>> atPaints; // rows the view knew, rows there were
    PaintCounter counter(viewport, [&](QWidget*) {
        atPaints.emplace_back(Model()->rowCount(), form->checkLv->Items()->Count());
        return QString();
    });
    for (int i = 0; i < 3; ++i) {
        Append("row " + std::to_string(i));
        const std::size_t paintsBefore = atPaints.size();
        EXPECT_TRUE(QTest::qWaitFor([&] { return atPaints.size() > paintsBefore; }));
    }
    ASSERT_FALSE(atPaints.empty());
    for (const auto& [known, there] : atPaints)
        EXPECT_EQ(known, there);
    EXPECT_EQ(atPaints.back().second, 3);
}

} // namespace
