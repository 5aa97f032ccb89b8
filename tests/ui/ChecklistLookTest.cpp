// The checklist as the user meets it with the keyboard and sees it: the window's two keyboard
// stops, rows selected whole, flat headers, and fixed colours whatever the desktop's palette.
#include "Fixture.h"
#include "qt/Handles.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPalette>
#include <QTableView>
#include <QTest>
#include <map>

namespace {

class ChecklistLook : public MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        ShowMain();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(QtWidget(form)));
        QtWidget(form)->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(QtWidget(form)));
    }
    QTableView* View() const { return static_cast<QTableView*>(QtWidget(form->checkLv)); }
    QWidget* OnTop() const { return QtWidget(form->ontopFcb); }
    void AddRows(int count) {
        for (int i = 0; i < count; ++i) {
            TListItem* row = form->checkLv->Items()->Add();
            row->SetCaption("/data/file" + std::to_string(i) + ".txt");
            row->SubItems.Add("d41d8cd98f00b204e9800998ecf8427e");
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return View()->model()->rowCount() == count; }));
    }
    int SelectedRow() const {
        const TListItem* row = form->checkLv->Selected();
        return row ? row->Index() : -1;
    }
    // Presses the key where the keyboard focus is, as the user does.
    static void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key, modifiers);
    }
};

// Tab and Shift+Tab go back and forth between the list and On Top and nowhere else; they never
// move the list's selection, which the arrows move.
TEST_F(ChecklistLook, TabMovesBetweenTheListAndOnTopOnly) {
    AddRows(3);
    View()->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return View()->hasFocus(); }));
    form->checkLv->SetSelected((*form->checkLv->Items())[1]);

    const struct {
        const char* label;
        Qt::KeyboardModifiers modifiers;
        bool toList; // where the focus ends
    } steps[] = {
        {"Tab from the list", {}, false},
        {"Tab from On Top", {}, true},
        {"Shift+Tab from the list", Qt::ShiftModifier, false},
        {"Shift+Tab from On Top", Qt::ShiftModifier, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.label);
        Press(Qt::Key_Tab, step.modifiers);
        QWidget* expected = step.toList ? static_cast<QWidget*>(View()) : OnTop();
        EXPECT_EQ(QApplication::focusWidget(), expected);
        EXPECT_EQ(SelectedRow(), 1);
    }
    ASSERT_EQ(QApplication::focusWidget(), View());
    Press(Qt::Key_Down);
    EXPECT_EQ(SelectedRow(), 2);
    Press(Qt::Key_Up);
    Press(Qt::Key_Up);
    EXPECT_EQ(SelectedRow(), 0);
}

// The list with the keyboard focus looks as it does without: no cell is framed as current,
// whether rows were just added, one is current, or one is selected and the list left.
TEST_F(ChecklistLook, FocusFramesNoSingleCell) {
    AddRows(3);
    const auto grabWith = [&](QWidget* focus) {
        focus->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(QTest::qWaitFor([&] { return focus->hasFocus(); }));
        QCoreApplication::processEvents();
        return View()->viewport()->grab().toImage();
    };
    const QImage unfocused = grabWith(OnTop());
    EXPECT_EQ(grabWith(View()), unfocused) << "the list with the focus shows a frame";
    // Arrows make a row current; moving back up leaves the first row current and selected.
    QTest::keyClick(View(), Qt::Key_Down);
    QTest::keyClick(View(), Qt::Key_Up);
    ASSERT_EQ(SelectedRow(), 0);
    form->checkLv->SetSelected(nullptr);
    ASSERT_TRUE(View()->currentIndex().isValid());
    EXPECT_EQ(grabWith(View()), unfocused) << "the current row's first cell is framed";
}

// Captions start at the left of their sections, drawn flat on the button face: every pixel of a
// section's top row, and of the space between caption and section edges, is the face.
TEST_F(ChecklistLook, HeadersAreFlatWithCaptionsAtTheLeft) {
    QHeaderView* header = View()->horizontalHeader();
    const QImage image = header->grab().toImage();
    const QColor face(212, 208, 200);
    for (int section = 0; section < header->count(); ++section) {
        SCOPED_TRACE(section);
        const int left = header->sectionViewportPosition(section);
        const int right = left + header->sectionSize(section) - 2; // before the dividing line
        int firstInk = -1;
        for (int x = left; x <= right; ++x) {
            EXPECT_EQ(image.pixelColor(x, 0), face) << "x " << x;
            for (int y = 0; y < image.height() - 1; ++y)
                if (image.pixelColor(x, y) != face && firstInk < 0)
                    firstInk = x;
        }
        ASSERT_GE(firstInk, 0) << "no caption drawn";
        EXPECT_LE(firstInk - left, 8) << "the caption does not start at the left";
    }
}

// A dark desktop palette, given before the windows exist or while they are shown, changes no
// pixel of the window: its colours are its own.
TEST(ChecklistPalette, DarkDesktopPaletteChangesNoPixel) {
    int argc = 1;
    char arg0[8] = "korvane";
    char* argv[2] = {arg0, nullptr};
    QPalette dark;
    for (const auto& [role, colour] : {std::pair{QPalette::Window, QColor(40, 40, 40)},
                                       {QPalette::WindowText, QColor(230, 230, 230)},
                                       {QPalette::Base, QColor(30, 30, 30)},
                                       {QPalette::Text, QColor(220, 220, 220)},
                                       {QPalette::Button, QColor(50, 50, 50)},
                                       {QPalette::ButtonText, QColor(240, 240, 240)},
                                       {QPalette::Highlight, QColor(200, 120, 0)},
                                       {QPalette::HighlightedText, QColor(0, 0, 0)},
                                       {QPalette::Light, QColor(90, 90, 90)},
                                       {QPalette::Dark, QColor(20, 20, 20)},
                                       {QPalette::Mid, QColor(60, 60, 60)},
                                       {QPalette::Shadow, QColor(0, 0, 0)}})
        dark.setColor(role, colour);

    enum class When { Default, DarkBefore, DarkWhileShown };
    std::map<When, QImage> shots;
    for (const When when : {When::Default, When::DarkBefore, When::DarkWhileShown}) {
        TApplication app(argc, argv);
        const QPalette desktop = QApplication::palette();
        if (when == When::DarkBefore)
            QApplication::setPalette(dark);
        app.CreateForm(MainForm);
        app.CreateForm(AboutForm);
        MainForm->Show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(QtWidget(MainForm)));
        for (int i = 0; i < 3; ++i) {
            TListItem* row = MainForm->checkLv->Items()->Add();
            row->SetCaption("/data/file" + std::to_string(i) + ".txt");
            if (i != 1)
                row->SubItems.Add("d41d8cd98f00b204e9800998ecf8427e");
        }
        MainForm->checkLv->SetSelected((*MainForm->checkLv->Items())[2]);
        MainForm->Label1->SetCaption("Sum is 3 Files");
        MainForm->Label3->SetCaption("Completed");
        MainForm->stepFg->SetProgress(40);
        if (when == When::DarkWhileShown)
            QApplication::setPalette(dark);
        auto* view = static_cast<QTableView*>(QtWidget(MainForm->checkLv));
        EXPECT_TRUE(QTest::qWaitFor([&] { return view->model()->rowCount() == 3; }));
        shots[when] = QtWidget(MainForm)->grab().toImage();
        QApplication::setPalette(desktop);
        MainForm = nullptr;
        AboutForm = nullptr;
    }
    EXPECT_EQ(shots[When::DarkBefore], shots[When::Default]);
    EXPECT_EQ(shots[When::DarkWhileShown], shots[When::Default]);
}

} // namespace
