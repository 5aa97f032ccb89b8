#include "SaveSupport.h"
#include "qt/Handles.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <map>

namespace {

struct MenuStates {
    bool shown = false;
    std::map<std::string, bool> enabled; // by caption; separators left out
};

class ListMenu : public SaveTest {
protected:
    // Rows for real files, `failed` of them without a digest, as a batch leaves them.
    void AddRows(int count, int failed = 0) {
        for (int i = 0; i < count; ++i) {
            const std::string name = "file" + std::to_string(i) + ".txt";
            if (i < failed)
                AddRow(dir + name, false);
            else
                AddFile(name, std::string(static_cast<size_t>(i), 'x'));
        }
    }
    void Select(int index) {
        if (index >= 0)
            form->checkLv->SetSelected((*form->checkLv->Items())[index]);
    }
    // Texts a batch leaves behind, so a reset is visible.
    void FillCells(const std::string& right = "Completed") {
        form->Label1->SetCaption("Sum is " + std::to_string(form->checkLv->Items()->Count()) +
                                 " Files");
        form->Label2->SetCaption("Operated 5 Files");
        form->Label3->SetCaption(right);
        form->stepFg->SetProgress(73);
    }
    std::vector<std::string> Captions() const {
        std::vector<std::string> captions;
        for (int i = 0; i < form->checkLv->Items()->Count(); ++i)
            captions.push_back((*form->checkLv->Items())[i]->Caption());
        return captions;
    }
    std::string Cells() const {
        return form->Label1->Caption() + "|" + form->Label2->Caption() + "|" +
               form->Label3->Caption();
    }

    // Whether the menu is up, and which of its items are enabled.
    static MenuStates StatesOf(QMenu* menu) {
        MenuStates states;
        states.shown = menu->isVisible();
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                states.enabled[action->text().toStdString()] = action->isEnabled();
        return states;
    }
    // Right-clicks the checklist. While the menu is up, its items' states are read, then
    // `whileOpen` acts on it (by default it is closed untouched).
    MenuStates RightClickList(const std::function<void(QMenu*)>& whileOpen = {}) {
        auto* list = qobject_cast<QAbstractScrollArea*>(QtWidget(form->checkLv));
        QWidget* viewport = list->viewport();
        MenuStates states;
        QTimer::singleShot(0, [&] {
            QMenu* menu = QtMenu(form->PopupMenu1);
            states = StatesOf(menu);
            if (whileOpen)
                whileOpen(menu);
            else
                menu->close();
        });
        const QPoint at(20, 20);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
        QCoreApplication::sendEvent(viewport, &event);
        return states;
    }
    // The pointer's right click at `at` in the list, through the window as the display server
    // delivers it: the press selects as the list does, and the list asks for its menu.
    MenuStates RealRightClick(QPoint at, const std::function<void(QMenu*)>& whileOpen) {
        auto* list = qobject_cast<QAbstractScrollArea*>(QtWidget(form->checkLv));
        MenuStates states;
        QTimer::singleShot(0, [&] {
            QMenu* menu = QtMenu(form->PopupMenu1);
            states = StatesOf(menu);
            whileOpen(menu);
        });
        QWidget* window = QtWidget(form);
        QTest::mouseClick(window->windowHandle(), Qt::RightButton, {},
                          list->viewport()->mapTo(window, at));
        EXPECT_TRUE(states.shown) << "no menu came up";
        return states;
    }
    QRect RowRect(int row) const {
        auto* view = qobject_cast<QAbstractItemView*>(QtWidget(form->checkLv));
        return view->visualRect(view->model()->index(row, 0));
    }
    // Clicks an item of the open menu as the user does.
    static void ClickItem(QMenu* menu, const std::string& caption) {
        for (QAction* action : menu->actions())
            if (action->text().toStdString() == caption) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                return;
            }
        ADD_FAILURE() << "no item " << caption;
        menu->close();
    }
};

struct PopupCase {
    const char* label;
    int rows;
    int failed;
    int selected; // -1: none
    bool save, clearAll, clearSelected;
};

void PrintTo(const PopupCase& c, std::ostream* os) {
    *os << c.label;
}

const PopupCase kPopupCases[] = {
    {"EmptyList", 0, 0, -1, false, false, false},
    {"RowsNoneSelected", 3, 0, -1, true, true, false},
    {"RowSelected", 3, 0, 1, true, true, true},
    {"EveryRowFailed", 2, 2, -1, true, true, false},
    {"EveryRowFailedOneSelected", 2, 2, 0, true, true, true},
};

class PopupStates : public ListMenu, public testing::WithParamInterface<PopupCase> {};

TEST_P(PopupStates, RightClickShowsItemsEnabledAsTheListAllows) {
    const PopupCase& c = GetParam();
    ShowMain();
    AddRows(c.rows, c.failed);
    Select(c.selected);
    // "Check Clipboard" follows the clipboard's formats alone (CheckClipboardTest).
    QGuiApplication::clipboard()->clear();
    const MenuStates states = RightClickList();
    EXPECT_TRUE(states.shown);
    const std::map<std::string, bool> expected{
        {"Open Files", true},      {"Save MD5 Value", c.save},
        {"Clear All", c.clearAll}, {"Clear Selected", c.clearSelected},
        {"Check MD5 List", true},  {"Check Clipboard", false},
        {"Digest With", true},     {"Exit", true}};
    EXPECT_EQ(states.enabled, expected);
}

INSTANTIATE_TEST_SUITE_P(Menu, PopupStates, testing::ValuesIn(kPopupCases),
                         [](const auto& info) { return std::string(info.param.label); });

// The states come from the list as it is at each opening, not from an earlier one.
TEST_F(ListMenu, EachOpeningComputesTheStatesAfresh) {
    ShowMain();
    AddRows(2);
    Select(1);
    EXPECT_TRUE(RightClickList().enabled.at("Clear Selected"));
    form->checkLv->SetSelected(nullptr);
    EXPECT_FALSE(RightClickList().enabled.at("Clear Selected"));
    EXPECT_TRUE(RightClickList().enabled.at("Clear All"));
    form->checkLv->Items()->Clear();
    const MenuStates empty = RightClickList();
    EXPECT_FALSE(empty.enabled.at("Save MD5 Value"));
    EXPECT_FALSE(empty.enabled.at("Clear All"));
    AddRows(1, 1);
    EXPECT_TRUE(RightClickList().enabled.at("Save MD5 Value"));
}

// Every file failed: the item is there to use, it opens the dialog, and nothing is written.
TEST_F(ListMenu, SaveItemWithEveryRowFailedOpensTheDialogAndWritesNothing) {
    ShowMain();
    AddRows(2, 2);
    chosen = dir + "list.md5";
    const MenuStates states =
        RightClickList([](QMenu* menu) { ClickItem(menu, "Save MD5 Value"); });
    EXPECT_TRUE(states.enabled.at("Save MD5 Value"));
    EXPECT_EQ(dialogRuns, 1);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(ReadBytes(chosen), "<missing>");
}

struct ClearSelectedCase {
    const char* label;
    int rows;
    int selected;          // -1: none
    std::vector<int> left; // the rows that stay, by their first index
    std::string cells;
    int gauge;
};

void PrintTo(const ClearSelectedCase& c, std::ostream* os) {
    *os << c.label;
}

const ClearSelectedCase kClearSelectedCases[] = {
    {"FiveRows", 5, 2, {0, 1, 3, 4}, "Sum is 4 Files||", 73},
    {"TwoRowsPluralStays", 2, 0, {1}, "Sum is 1 Files||", 73},
    {"LastOfTwo", 2, 1, {0}, "Sum is 1 Files||", 73},
    {"OnlyRow", 1, 0, {}, "||", 0},
    {"NoneSelected", 3, -1, {0, 1, 2}, "Sum is 3 Files|Operated 5 Files|Completed", 73},
    // With no rows at all the cells and the gauge are reset all the same.
    {"EmptyList", 0, -1, {}, "||", 0},
};

class ClearSelected : public ListMenu, public testing::WithParamInterface<ClearSelectedCase> {};

TEST_P(ClearSelected, RemovesTheSelectedRowAndUpdatesTheCells) {
    const ClearSelectedCase& c = GetParam();
    AddRows(c.rows);
    const std::vector<std::string> before = Captions();
    Select(c.selected);
    FillCells();
    form->nClearSelected->Click();
    std::vector<std::string> expected;
    for (const int i : c.left)
        expected.push_back(before[static_cast<size_t>(i)]);
    EXPECT_EQ(Captions(), expected);
    EXPECT_EQ(Cells(), c.cells);
    EXPECT_EQ(form->stepFg->Progress(), c.gauge);
}

INSTANTIATE_TEST_SUITE_P(Menu, ClearSelected, testing::ValuesIn(kClearSelectedCases),
                         [](const auto& info) { return std::string(info.param.label); });

// The platform's list leaves no row selected once the selected row is gone: the menu then
// offers Clear Selected no more, so a second use cannot remove the next row unseen.
TEST_F(ListMenu, ClearSelectedLeavesNoRowSelected) {
    ShowMain();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(QtWidget(form)));
    AddRows(5);
    auto* view = qobject_cast<QAbstractItemView*>(QtWidget(form->checkLv));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->model()->rowCount() == 5; }));
    const std::vector<std::string> before = Captions();
    for (const int row : {2, 3}) { // a middle row, then the last
        SCOPED_TRACE(row);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, RowRect(row).center());
        ASSERT_EQ(form->checkLv->Selected(), (*form->checkLv->Items())[row]);
        RealRightClick(RowRect(row).center(),
                       [](QMenu* menu) { ClickItem(menu, "Clear Selected"); });
        EXPECT_EQ(form->checkLv->Selected(), nullptr);
        EXPECT_FALSE(view->selectionModel()->hasSelection());
        // A right click where no row stands: the menu no longer offers Clear Selected.
        const QPoint below(20, view->viewport()->height() - 5);
        const MenuStates states = RealRightClick(below, [](QMenu* menu) { menu->close(); });
        EXPECT_FALSE(states.enabled.at("Clear Selected"));
        EXPECT_TRUE(states.enabled.at("Clear All"));
    }
    EXPECT_EQ(Captions(), (std::vector<std::string>{before[0], before[1], before[3]}));
    EXPECT_EQ(Cells(), "Sum is 3 Files||");
}

// The menu is a popup of the window it belongs to, opening where the pointer is: where the
// window system places windows itself (Wayland), a menu of no window would come up as a window
// of its own, wherever the window system put it.
TEST_F(ListMenu, OpensAsAPopupOfTheWindowAtThePointer) {
    ShowMain();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(QtWidget(form)));
    auto* list = qobject_cast<QAbstractScrollArea*>(QtWidget(form->checkLv));
    const QPoint at(40, 30);
    const QWindow* owner = nullptr;
    QPoint place;
    RealRightClick(at, [&](QMenu* menu) {
        owner = menu->windowHandle()->transientParent();
        place = menu->pos();
        menu->close();
    });
    EXPECT_EQ(owner, QtWidget(form)->windowHandle());
    EXPECT_EQ(place, list->viewport()->mapToGlobal(at));
}

// From the keyboard, Shift+F10 opens the menu of the focused list, with the states a right
// click would give. (The menu key's own way is the display's: X11 and Wayland turn it into a
// request for the menu, which the headless platform never makes.)
TEST_F(ListMenu, ShiftF10OpensIt) {
    ShowMain();
    AddRows(2);
    QWidget* window = QtWidget(form);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QtWidget(form->checkLv)->setFocus();
    // The menu is closed once it shows, from within its own loop: a single zero timer may run
    // before the key reaches the window, and the menu would then never be closed.
    MenuStates states;
    QTimer closer;
    closer.setInterval(5);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        QMenu* menu = QtMenu(form->PopupMenu1);
        if (!menu->isVisible())
            return;
        states = StatesOf(menu);
        menu->close();
        closer.stop();
    });
    closer.start();
    QTest::keyClick(window->windowHandle(), Qt::Key_F10, Qt::ShiftModifier);
    for (int i = 0; i < 100 && !states.shown; ++i)
        QTest::qWait(10);
    closer.stop();
    EXPECT_TRUE(states.shown) << "no menu came up";
    EXPECT_TRUE(states.enabled["Clear All"]);
}

// A separator is a line and nothing else: whatever it draws is one solid bar, every pixel row
// of it spanning the same columns, with nothing beside it.
TEST_F(ListMenu, SeparatorsAreBareLines) {
    ShowMain();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(QtWidget(form)));
    QImage shot;
    std::vector<QRect> separators;
    RealRightClick({20, 20}, [&](QMenu* menu) {
        shot = menu->grab().toImage();
        for (QAction* action : menu->actions())
            if (action->isSeparator())
                separators.push_back(menu->actionGeometry(action));
        menu->close();
    });
    ASSERT_EQ(separators.size(), 3u);
    for (const QRect& r : separators) {
        SCOPED_TRACE(r.top());
        const QColor background = shot.pixelColor(r.left(), r.top());
        int lineRows = 0, lineLeft = -1, lineRight = -1;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            std::vector<int> ink;
            for (int x = r.left(); x <= r.right(); ++x)
                if (shot.pixelColor(x, y) != background)
                    ink.push_back(x);
            if (ink.empty())
                continue;
            ++lineRows;
            EXPECT_EQ(ink.back() - ink.front() + 1, static_cast<int>(ink.size()))
                << "row " << y << " holds more than one bar";
            if (lineLeft < 0) {
                lineLeft = ink.front();
                lineRight = ink.back();
            }
            EXPECT_EQ(ink.front(), lineLeft) << "row " << y;
            EXPECT_EQ(ink.back(), lineRight) << "row " << y;
        }
        EXPECT_GE(lineRows, 1) << "no line drawn";
        EXPECT_LE(lineRows, 2) << "more than a line drawn";
        EXPECT_GT(lineRight - lineLeft, r.width() / 2) << "the line does not run across";
    }
}

TEST_F(ListMenu, ClearAllAfterAnErrorEmptiesListCellsAndGauge) {
    for (const int selected : {-1, 1}) {
        SCOPED_TRACE(selected);
        AddRows(3, 1);
        Select(selected);
        FillCells("Can Not Calculate Folder!");
        form->nClearAll->Click();
        EXPECT_EQ(form->checkLv->Items()->Count(), 0);
        EXPECT_EQ(Cells(), "||");
        EXPECT_EQ(form->stepFg->Progress(), 0);
    }
}

// The removal items work from the menu the user opened.
TEST_F(ListMenu, MenuItemsRemoveRows) {
    ShowMain();
    AddRows(3);
    const std::vector<std::string> before = Captions();
    Select(0);
    FillCells();
    RightClickList([](QMenu* menu) { ClickItem(menu, "Clear Selected"); });
    EXPECT_EQ(Captions(), (std::vector<std::string>{before[1], before[2]}));
    EXPECT_EQ(Cells(), "Sum is 2 Files||");
    RightClickList([](QMenu* menu) { ClickItem(menu, "Clear All"); });
    EXPECT_EQ(form->checkLv->Items()->Count(), 0);
    EXPECT_EQ(Cells(), "||");
    EXPECT_EQ(form->stepFg->Progress(), 0);
}

// Records what the status cells and the gauge show each time they are painted.
class PaintLog : public QObject {
public:
    PaintLog(TMainForm* form) : FForm(form) {
        for (TControl* c :
             {static_cast<TControl*>(form->Label1), static_cast<TControl*>(form->Label2),
              static_cast<TControl*>(form->Label3), static_cast<TControl*>(form->stepFg)})
            QtWidget(c)->installEventFilter(this);
    }
    std::vector<std::string> Entries;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            // Beside the gauge stand the cells' texts as they are at that moment, painted
            // before or not yet.
            if (watched == QtWidget(FForm->stepFg))
                Entries.push_back("gauge " + std::to_string(FForm->stepFg->Progress()) + " [" +
                                  Text(FForm->Label1) + "|" + Text(FForm->Label2) + "|" +
                                  Text(FForm->Label3) + "]");
            else
                Entries.push_back(static_cast<QLabel*>(watched)->text().toStdString());
        }
        return false;
    }

private:
    static std::string Text(TLabel* label) {
        return static_cast<QLabel*>(QtWidget(label))->text().toStdString();
    }
    TMainForm* FForm;
};

// The texts are all in place before anything is drawn: the left cell never shows a count of 0
// and no cell shows an old text beside a reset gauge.
TEST_F(ListMenu, RemovalsPaintOnlyFinalTexts) {
    for (const bool clearAll : {false, true}) {
        SCOPED_TRACE(clearAll ? "Clear All" : "Clear Selected");
        ShowMain();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(QtWidget(form)));
        AddRows(1);
        Select(0);
        FillCells("Completed");
        QCoreApplication::processEvents();
        PaintLog log(form);
        (clearAll ? form->nClearAll : form->nClearSelected)->Click();
        // The window paints with its next frame, at most a frame from now.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !log.Entries.empty(); }));
        for (const std::string& painted : log.Entries)
            EXPECT_TRUE(painted == "" || painted == "gauge 0 [||]") << painted;
    }
}

TEST_F(ListMenu, ExitEndsTheProgramWithoutAQuestion) {
    AddRows(2);
    bool timedOut = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        timedOut = true;
        QCoreApplication::exit(1);
    });
    guard.start(10000);
    // From the menu the user opened while the program runs.
    QTimer::singleShot(0, [&] { RightClickList([](QMenu* menu) { ClickItem(menu, "Exit"); }); });
    app->Run();
    EXPECT_FALSE(timedOut);
    EXPECT_TRUE(app->Terminated());
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(dialogRuns, 0);
}

} // namespace
