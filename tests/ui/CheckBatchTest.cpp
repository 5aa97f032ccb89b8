// Checking a digest list in the main window: a row per MD5 line with its outcome, the status
// cells, the first row that matters selected, lists that cannot be checked, and the look that
// stays as it was until a check starts.
#include "CheckSupport.h"

#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QBrush>
#include <QHeaderView>
#include <QScrollBar>
#include <unistd.h>

namespace {

using Outcomes = std::vector<CheckedRow>;

TEST_F(CheckTest, EachLineBecomesARowWithItsOutcome) {
    File("a");
    File("b");
    File("c");
    files.MakeFolder("folder");
    const std::string list =
        List("l.md5", Line("a") + Line("b") + "# changed below\n" + Line("c") + OracleMd5("gone") +
                          "  gone\n" + OracleMd5("") + "  folder\n");
    files.Write("b", "changed");
    Cells("Sum is 7 Files", "", "");
    form->CheckList(list);
    const std::string bWas = OracleMd5(ContentFor("b"));
    EXPECT_EQ(Checked(), (Outcomes{{files.Path("a"), OracleMd5(ContentFor("a")), "Passed"},
                                   {files.Path("b"), OracleMd5(std::string("changed")), "Failed"},
                                   {files.Path("c"), OracleMd5(ContentFor("c")), "Passed"},
                                   {files.Path("gone"), "", "Unread"},
                                   {files.Path("folder"), "", "Unread"}}));
    ExpectCells("Sum is 5 Files", "Checked 5 Files", "Failed 1, Unread 2");
    EXPECT_EQ(SelectedIndex(), 1) << "the first row that failed";
    EXPECT_TRUE(boxes.empty());

    // The expected digest of a failed row, and the outcome of every row, for the eye and for
    // a screen reader.
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(View());
    ASSERT_NE(view, nullptr);
    QAccessibleTableInterface* table = view->tableInterface();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->columnCount(), 3);
    EXPECT_EQ(table->cellAt(1, 2)->text(QAccessible::Name), "Failed");
    // The path cell gives the whole path before the outcome: the column may cut it.
    EXPECT_EQ(table->cellAt(1, 0)->text(QAccessible::Description),
              QString::fromStdString(files.Path("b") + "\nFailed, expected " + bWas));
    EXPECT_EQ(table->cellAt(3, 2)->text(QAccessible::Description),
              QString::fromStdString("Unread, expected " + OracleMd5("gone")));
    EXPECT_EQ(table->cellAt(0, 2)->text(QAccessible::Description), "Passed");
    // Three colours, one per outcome.
    const auto colour = [&](int row) {
        return Model()->data(Model()->index(row, 2), Qt::ForegroundRole).value<QBrush>().color();
    };
    EXPECT_EQ(colour(0), colour(2));
    EXPECT_NE(colour(0), colour(1));
    EXPECT_NE(colour(1), colour(3));
    EXPECT_NE(colour(0), colour(3));
}

TEST_F(CheckTest, AllPassedLeavesTheSelectionAlone) {
    File("a");
    File("b");
    const std::string list = List("l.md5", Line("a") + Line("b"));
    form->CheckList(list);
    ExpectCells("Sum is 2 Files", "Checked 2 Files", "All Passed");
    EXPECT_EQ(SelectedIndex(), -1);
}

// Rows come after those already there; Save writes what the rows computed, as always, and
// nothing of the check; Clear All takes the result column away again.
TEST_F(CheckTest, CheckedRowsSaveAsDigestedRowsAndClearAllEndsTheCheckLook) {
    DropFiles(form, {File("x")});
    File("a");
    const std::string list = List("l.md5", Line("a") + OracleMd5("gone") + "  gone\n");
    files.Write("a", "changed");
    const std::vector<TListColumn> layout = form->checkLv->Columns();
    EXPECT_EQ(Headers(), (std::vector<std::string>{"FileName", "MD5"}));
    form->CheckList(list);
    EXPECT_EQ(Headers(), (std::vector<std::string>{"FileName", "MD5", "Result"}));
    ExpectCells("Sum is 3 Files", "Checked 2 Files", "Failed 1, Unread 1");
    EXPECT_EQ(Checked()[0].outcome, "") << "a digested row shows no outcome";

    const std::string saved = files.Path("saved.md5");
    const ScopedSeam<decltype(TFileDialog::ExecuteSeam)> user(TFileDialog::ExecuteSeam,
                                                              [&](TFileDialog& dialog) {
                                                                  dialog.FileName = saved;
                                                                  return true;
                                                              });
    form->saveFsbClick(nullptr);
    EXPECT_EQ(ReadBytes(saved), Line("x") + OracleMd5(std::string("changed")) + "  a\r\n");

    form->nClearAllClick(nullptr);
    EXPECT_EQ(form->checkLv->Columns().size(), layout.size());
    for (std::size_t i = 0; i < layout.size(); ++i) {
        EXPECT_EQ(form->checkLv->Columns()[i].Caption, layout[i].Caption);
        EXPECT_EQ(form->checkLv->Columns()[i].Width, layout[i].Width);
    }
    EXPECT_EQ(Model()->columnCount({}), 2);
}

TEST_F(CheckTest, AListThatCannotBeCheckedSaysSoOnceAndChangesNothing) {
    files.MakeFolder("folder.md5");
    const std::string fifo = files.Path("fifo.md5");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string path;
        std::string text;
    } cases[] = {
        {List("junk.md5", "# no digest here\nda39a3ee5e6b4b0d3255bfef95601890afd807  a\n"),
         " holds no digest line."},
        {List("empty.md5", ""), " holds no digest line."},
        {files.Path("folder.md5"), " is not a regular file."},
        {fifo, " is not a regular file."},
        {files.Path("missing.md5"), " cannot be read: No such file or directory."},
    };
    Cells("Sum is 0 Files", "Operated 1 Files", "Completed");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        boxes.clear();
        form->CheckList(c.path);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "The list \"" + c.path + "\"" + c.text);
        EXPECT_EQ(boxes[0].flags, MB_OK | MB_ICONERROR);
        EXPECT_EQ(form->checkLv->Items()->Count(), 0);
        EXPECT_EQ(Headers(), (std::vector<std::string>{"FileName", "MD5"}));
        ExpectCells("Sum is 0 Files", "Operated 1 Files", "Completed");
    }
}

// Relative names are the list's folder's, wherever the program runs; a list written on
// Windows finds its files below that folder; a non-UTF-8 name checks and shows.
TEST_F(CheckTest, NamesAreFoundFromTheListsFolder) {
    const std::string latin1 = "caf\xe9 cr\xe8me";
    File("sub/in");
    File(latin1);
    const std::string list =
        List("l.md5", "MD5 (sub\\in) = " + OracleMd5(ContentFor("sub/in")) + "\r\n" + Line(latin1));
    form->CheckList(list);
    EXPECT_EQ(Checked(),
              (Outcomes{{files.Path("sub/in"), OracleMd5(ContentFor("sub/in")), "Passed"},
                        {files.Path(latin1), OracleMd5(ContentFor(latin1)), "Passed"}}));
    form->checkLv->Selected(); // the view learns of the rows
    EXPECT_EQ(Shown(form, 1, 0), QString::fromStdString(files.Path("caf\xef\xbf\xbd cr\xef\xbf\xbd"
                                                                   "me")));
}

// Several lists in one message are one check, in turn: one count and one verdict over them
// all, however well the last list went.
TEST_F(CheckTest, ListsOfOneMessageAreOneCheck) {
    File("a");
    const std::string one = List("one.md5", Line("a") + OracleMd5("x") + "  a\n");
    const std::string two = List("two.md5", Line("a"));
    CheckLists({one, two});
    EXPECT_EQ(form->checkLv->Items()->Count(), 3);
    ExpectCells("Sum is 3 Files", "Checked 3 Files", "Failed 1, Unread 0");
    EXPECT_EQ(SelectedIndex(), 1);
}

// A check started from the dispatch inside another batch's file runs to its end first, its rows
// between that batch's rows, as a drop would.
TEST_F(CheckTest, ACheckInsideABatchRunsToItsEndFirst) {
    File("x");
    File("y");
    const std::string list = List("l.md5", Line("x") + Line("y"));
    DialogUser user({std::vector<std::string>{File("a"), File("b")}});
    user.During = [&] { PostCheckLists(form, {list}); };
    QTest::mouseClick(QtWidget(form->openFsb), Qt::LeftButton);
    const auto digested = [&](const char* name) {
        return CheckedRow{files.Path(name), OracleMd5(ContentFor(name)), ""};
    };
    const auto passed = [&](const char* name) {
        return CheckedRow{files.Path(name), OracleMd5(ContentFor(name)), "Passed"};
    };
    EXPECT_EQ(Checked(), (Outcomes{digested("a"), passed("x"), passed("y"), digested("b")}));
    ExpectCells("Sum is 4 Files", "Operated 2 Files", "Completed");
}

// The dialog's lists, checked in turn as one check.
TEST_F(CheckTest, TheMenuItemChecksTheChosenLists) {
    File("a");
    const std::string one = List("one.md5", Line("a"));
    const std::string two = List("two.md5", Line("a"));
    DialogUser user({std::nullopt, std::vector<std::string>{one, two}});
    form->nCheckMD5ListClick(nullptr);
    EXPECT_EQ(form->checkLv->Items()->Count(), 0) << "a cancelled dialog checks nothing";
    form->nCheckMD5ListClick(nullptr);
    EXPECT_EQ(user.Runs(), 2);
    EXPECT_EQ(form->checkLv->Items()->Count(), 2);
    ExpectCells("Sum is 2 Files", "Checked 2 Files", "All Passed");
    EXPECT_EQ(form->CheckDialog->Title, "Check MD5 List");
    EXPECT_EQ(form->CheckDialog->Filter.substr(0, 19), "Digest Lists|*.md5;");
    EXPECT_NE(form->CheckDialog->Filter.find("*.sha256;*.sha384;*.sha512;*.b2;*SUMS;"),
              std::string::npos);
    EXPECT_TRUE(form->CheckDialog->Filter.ends_with("|MD5 Files(*.md5)|*.md5|All Files(*.*)|*.*"));
    EXPECT_TRUE(form->CheckDialog->Options.count(TOpenOption::ofAllowMultiSelect));
}

// Among many rows, the first that failed is selected and in view without scrolling.
TEST_F(CheckTest, TheFirstProblemIsInView) {
    File("a");
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += i == 2500 ? OracleMd5("x") + "  a\n" : Line("a");
    form->CheckList(List("l.md5", text));
    ExpectCells("Sum is 3000 Files", "Checked 3000 Files", "Failed 1, Unread 0");
    ASSERT_EQ(SelectedIndex(), 2500);
    QCoreApplication::processEvents();
    const QRect seen = View()->visualRect(Model()->index(2500, 0));
    EXPECT_TRUE(View()->viewport()->rect().contains(seen)) << "row at y " << seen.y();
    // Every column fits the list's width beside its vertical scroll bar, the digest whole.
    EXPECT_TRUE(View()->verticalScrollBar()->isVisible());
    EXPECT_FALSE(View()->horizontalScrollBar()->isVisible());
    const QFontMetrics metrics(View()->font());
    EXPECT_LE(metrics.horizontalAdvance(QString::fromStdString(OracleMd5("a"))) + 8,
              View()->horizontalHeader()->sectionSize(1));
    EXPECT_LE(metrics.horizontalAdvance("Unread") + 8, View()->horizontalHeader()->sectionSize(2));
}

} // namespace
