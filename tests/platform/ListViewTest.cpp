// The list view on a form of its own: its rows change at once while the view catches up on a
// short timer.
#include "BareForm.h"
#include "ComCtrls.h"
#include "qt/Handles.h"

#include <QAbstractItemView>
#include <string>

namespace {

class ListViewTest : public BareControlTest<TListView> {
protected:
    void SetUp() override {
        BareControlTest::SetUp();
        list = control;
        list->SetColumns({{"FileName", 280}, {"MD5", 300}});
        list->ApplySettings();
        ASSERT_NO_FATAL_FAILURE(ShowAt(4, 26, 590, 189));
    }
    QAbstractItemModel* Model() const {
        return static_cast<QAbstractItemView*>(QtWidget(list))->model();
    }
    // The text the view shows in a cell.
    QString Shown(int row, int column) const {
        return Model()->data(Model()->index(row, column)).toString();
    }
    TListItem* Append(const std::string& caption) {
        TListItem* item = list->Items()->Add();
        item->SetCaption(caption);
        return item;
    }
    TListView* list = nullptr;
};

TEST_F(ListViewTest, RowsCountAtOnceAndTheViewCatchesUp) {
    for (int i = 0; i < 5; ++i)
        Append("row " + std::to_string(i));
    EXPECT_EQ(list->Items()->Count(), 5);
    EXPECT_EQ((*list->Items())[4]->Caption(), "row 4");
    EXPECT_TRUE(QTest::qWaitFor([&] { return Model()->rowCount() == 5; }));
    EXPECT_EQ(Shown(4, 0), "row 4");
    // A sub-item added once the view knows the row shows as well.
    (*list->Items())[4]->SubItems.Add("d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Shown(4, 1), "d41d8cd98f00b204e9800998ecf8427e");
}

// However narrow the column, the caption's cell tells the whole caption in its tooltip and to
// a screen reader; a tip of the list's own follows it there and stands alone in the other cells.
TEST_F(ListViewTest, TheFirstCellsTipGivesTheWholeCaption) {
    const std::string path = "/" + std::string(300, 'd') + "/the file's name.iso";
    TListItem* row = Append(path);
    row->SubItems.Add("d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_TRUE(QTest::qWaitFor([&] { return Model()->rowCount() == 1; }));
    const auto tips = [&](int column) {
        const QModelIndex cell = Model()->index(0, column);
        const QVariant tip = Model()->data(cell, Qt::ToolTipRole);
        EXPECT_EQ(tip, Model()->data(cell, Qt::AccessibleDescriptionRole)) << column;
        return tip.isValid() ? tip.toString().toStdString() : std::string("(none)");
    };
    EXPECT_EQ(tips(0), path);
    EXPECT_EQ(tips(1), "(none)");
    list->OnInfoTip = [](TObject*, TListItem*, std::string& tip) { tip = "Failed"; };
    EXPECT_EQ(tips(0), path + "\nFailed");
    EXPECT_EQ(tips(1), "Failed");
}

// The selection is the view's: asking for it brings the view up to date first.
TEST_F(ListViewTest, ANewRowCanBeSelectedAtOnce) {
    Append("first");
    TListItem* second = Append("second");
    list->SetSelected(second);
    EXPECT_EQ(list->Selected(), second);
    EXPECT_TRUE(second->Selected());
    EXPECT_EQ(list->SelCount(), 1);
}

TEST_F(ListViewTest, RowsRemovedBeforeTheViewHeardOfThem) {
    Append("a");
    EXPECT_TRUE(QTest::qWaitFor([&] { return Model()->rowCount() == 1; }));
    Append("b");
    Append("c");
    list->Items()->Delete(1); // "b", not yet shown
    list->Items()->Delete(0); // "a", shown
    EXPECT_EQ(list->Items()->Count(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Model()->rowCount() == 1; }));
    EXPECT_EQ(Shown(0, 0), "c");

    Append("d");
    list->Items()->Clear();
    EXPECT_EQ(Model()->rowCount(), 0);
    QTest::qWait(2 * 40);
    EXPECT_EQ(Model()->rowCount(), 0) << "a cleared row reached the view";
}

} // namespace
