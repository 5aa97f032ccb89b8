// Submenus and marked items of the menu layer, on a bare form: the marks a click leaves, what
// a radio item takes from its group, and the look Qt is asked to draw.
#include "Menus.h"
#include "BareForm.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <string>
#include <vector>

namespace {

class MenusTest : public BareFormTest {
protected:
    void SetUp() override {
        BareFormTest::SetUp();
        menu = new TPopupMenu(form);
        heading = Item("Heading");
        menu->Add(heading);
        for (const char* caption : {"A", "B", "C"}) {
            TMenuItem* item = Item(caption);
            item->SetRadioItem(true);
            item->SetGroupIndex(1);
            item->AutoCheck = true;
            heading->Add(item);
        }
        other = Item("Other group");
        other->SetRadioItem(true);
        other->SetGroupIndex(2);
        heading->Add(other);
        plain = Item("Plain");
        heading->Add(plain);
    }
    TMenuItem* Item(const std::string& caption) {
        auto* item = new TMenuItem(form);
        item->SetCaption(caption);
        item->OnClick = [this, caption](TObject*) { clicks.push_back(caption); };
        return item;
    }
    // Which items are marked, as the items say and as Qt draws them.
    std::string Marks() const {
        std::string marks;
        for (int i = 0; i < heading->Count(); ++i) {
            const TMenuItem* item = heading->Items(i);
            EXPECT_EQ(QtAction(item)->isChecked(), item->Checked()) << item->Caption();
            marks += item->Checked() ? "x" : ".";
        }
        return marks;
    }

    TPopupMenu* menu = nullptr;
    TMenuItem* heading = nullptr;
    TMenuItem* other = nullptr;
    TMenuItem* plain = nullptr;
    std::vector<std::string> clicks;
};

TEST_F(MenusTest, AnItemWithItemsOpensThemAsASubmenu) {
    ASSERT_EQ(menu->Count(), 1);
    ASSERT_EQ(heading->Count(), 5);
    QMenu* submenu = QtAction(heading)->menu();
    ASSERT_NE(submenu, nullptr);
    ASSERT_EQ(submenu->actions().size(), 5);
    EXPECT_EQ(submenu->actions()[1]->text(), "B");
    EXPECT_EQ(QtMenu(menu)->actions(), QList<QAction*>{QtAction(heading)});
}

// A radio item checked takes the mark from its group alone; a click, as Qt delivers it, marks
// the item it reaches once OnClick runs, and a checked radio item stays checked.
TEST_F(MenusTest, ARadioItemTakesTheMarkFromItsGroupAlone) {
    EXPECT_EQ(Marks(), ".....");
    heading->Items(0)->SetChecked(true);
    other->SetChecked(true);
    EXPECT_EQ(Marks(), "x..x.");
    heading->Items(2)->SetChecked(true);
    EXPECT_EQ(Marks(), "..xx.");
    const struct {
        int item;
        std::string marks;
    } clicked[] = {{1, ".x.x."}, {1, ".x.x."}, {0, "x..x."}};
    for (const auto& c : clicked) {
        QtAction(heading->Items(c.item))->trigger();
        EXPECT_EQ(Marks(), c.marks) << "after a click on " << c.item;
    }
    EXPECT_EQ(clicks, (std::vector<std::string>{"B", "B", "A"}));
    // Radio items are drawn with a dot: Qt draws one for an exclusive group's actions.
    QActionGroup* group = QtAction(heading->Items(0))->actionGroup();
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->isExclusive());
    EXPECT_EQ(QtAction(heading->Items(2))->actionGroup(), group);
    EXPECT_NE(QtAction(other)->actionGroup(), group);
    EXPECT_EQ(QtAction(plain)->actionGroup(), nullptr);
}

// Without AutoCheck a click leaves every mark as it was, whatever Qt does to a checkable
// action; with it, an item that is not a radio item turns over.
TEST_F(MenusTest, AClickMarksOnlyWhatAutoCheckAsks) {
    plain->SetChecked(true);
    other->SetChecked(true);
    QtAction(plain)->trigger();
    QtAction(other)->trigger();
    EXPECT_EQ(Marks(), "...xx");
    plain->AutoCheck = true;
    QtAction(plain)->trigger();
    EXPECT_EQ(Marks(), "...x.");
    QtAction(plain)->trigger();
    EXPECT_EQ(Marks(), "...xx");
    EXPECT_EQ(clicks, (std::vector<std::string>{"Plain", "Other group", "Plain", "Plain"}));
}

// Qt's groups enable the actions that join them; an item disabled before stays so.
TEST_F(MenusTest, ADisabledItemStaysDisabledAsItJoinsItsGroup) {
    TMenuItem* late = Item("Late");
    late->SetEnabled(false);
    heading->Add(late);
    late->SetRadioItem(true);
    late->SetGroupIndex(1);
    EXPECT_FALSE(late->Enabled());
    EXPECT_FALSE(QtAction(late)->isEnabled());
    late->SetChecked(true);
    EXPECT_EQ(Marks(), ".....x");
}

} // namespace
