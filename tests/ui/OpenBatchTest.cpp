// The open batch, driven through a stand-in for the dialog's user.
#include "BatchSupport.h"
#include "Fixture.h"

#include <algorithm>

namespace {

using OpenBatchTest = BatchTest;

TEST_F(OpenBatchTest, CancelChangesNothing) {
    File("a.txt");
    form->checkLv->Items()->Add()->SetCaption("earlier");
    Cells("Sum is 1 Files", "Operated 9 Files", "Completed");
    form->stepFg->SetProgress(37);
    DialogUser user({std::nullopt});
    form->openFsbClick(form->openFsb);
    EXPECT_EQ(user.Runs(), 1);
    EXPECT_EQ(Rows(form), (std::vector<Row>{{"earlier", ""}}));
    ExpectCells("Sum is 1 Files", "Operated 9 Files", "Completed");
    EXPECT_EQ(form->stepFg->Progress(), 37);
}

// The dialog's order must not matter: every order of choosing gives the same rows.
TEST_F(OpenBatchTest, RowsComeSortedWithoutRegardToCase) {
    for (const char* name : {"b.txt", "A.txt", "c.txt"})
        File(name);
    std::vector<std::string> chosen{files.Path("A.txt"), files.Path("b.txt"), files.Path("c.txt")};
    std::sort(chosen.begin(), chosen.end());
    do {
        form->checkLv->Items()->Clear();
        DialogUser user({chosen});
        form->openFsbClick(form->openFsb);
        SCOPED_TRACE(chosen[0] + " " + chosen[1] + " " + chosen[2]);
        EXPECT_EQ(Rows(form),
                  (std::vector<Row>{Digested("A.txt"), Digested("b.txt"), Digested("c.txt")}));
        ExpectCells("Sum is 3 Files", "Operated 3 Files", "Completed");
        EXPECT_EQ(form->stepFg->Progress(), 100);
    } while (std::next_permutation(chosen.begin(), chosen.end()));
}

TEST_F(OpenBatchTest, OneFileAfterFourRowsCountsFiveWithTheWordFiles) {
    for (int i = 0; i < 4; ++i)
        form->checkLv->Items()->Add()->SetCaption("row " + std::to_string(i));
    DialogUser user({std::vector<std::string>{File("one.bin")}});
    form->nOpenFilesClick(form->nOpenFiles);
    ASSERT_EQ(form->checkLv->Items()->Count(), 5);
    EXPECT_EQ(Rows(form).back(), Digested("one.bin"));
    ExpectCells("Sum is 5 Files", "Operated 1 Files", "Completed");
}

TEST_F(OpenBatchTest, ASingleFileCountsAsOneFiles) {
    DialogUser user({std::vector<std::string>{File("one.bin")}});
    form->openFsbClick(nullptr);
    ExpectCells("Sum is 1 Files", "Operated 1 Files", "Completed");
}

// The count is of the whole list, so the row that failed is in it, and it is written after
// the last success, not after the failure.
TEST_F(OpenBatchTest, AMiddleFileThatFailsKeepsItsRowWithoutDigest) {
    std::vector<std::string> chosen{File("1.txt"), File("2.txt"), File("3.txt")};
    form->checkLv->Items()->Add()->SetCaption("earlier");
    Cells("", "", "Can Not Calculate Folder!");
    std::remove(chosen[1].c_str()); // gone after it was chosen
    DialogUser user({chosen});
    form->openFsbClick(form->openFsb);
    EXPECT_EQ(
        Rows(form),
        (std::vector<Row>{{"earlier", ""}, Digested("1.txt"), Bare("2.txt"), Digested("3.txt")}));
    ExpectCells("Sum is 4 Files", "Operated 3 Files", "Completed");
}

TEST_F(OpenBatchTest, WhenEveryFileFailsOnlyTheClosingTextChanges) {
    files.MakeFolder("folder");
    const std::vector<std::string> chosen{files.Path("missing.txt"), files.Path("folder")};
    Cells("Sum is 7 Files", "", "earlier text");
    form->stepFg->SetProgress(42);
    DialogUser user({chosen});
    form->openFsbClick(form->openFsb);
    EXPECT_EQ(Rows(form), (std::vector<Row>{Bare("folder"), Bare("missing.txt")}));
    ExpectCells("Sum is 7 Files", "Operated 2 Files", "Completed");
    EXPECT_EQ(form->stepFg->Progress(), 42);
}

TEST_F(OpenBatchTest, TheSameFileTwiceGivesTwoRows) {
    const std::string path = File("same.txt");
    DialogUser user({std::vector<std::string>{path, path}, std::vector<std::string>{path}});
    form->openFsbClick(form->openFsb);
    form->openFsbClick(form->openFsb);
    EXPECT_EQ(Rows(form), std::vector<Row>(3, Digested("same.txt")));
    ExpectCells("Sum is 3 Files", "Operated 1 Files", "Completed");
}

// Earlier rows stay on top; the new batch is sorted only among itself.
TEST_F(OpenBatchTest, LaterBatchesOnlyAppend) {
    DialogUser user({std::vector<std::string>{File("z.txt"), File("y.txt")},
                     std::vector<std::string>{File("b.txt"), File("a.txt")}});
    form->openFsbClick(form->openFsb);
    form->openFsbClick(form->openFsb);
    EXPECT_EQ(Rows(form), (std::vector<Row>{Digested("y.txt"), Digested("z.txt"), Digested("a.txt"),
                                            Digested("b.txt")}));
}

// Paths are bytes from the dialog to open(): a name that is not UTF-8 is digested under its
// own bytes and shown with a replacement character.
TEST_F(OpenBatchTest, ANameThatIsNotUtf8IsDigestedAndShown) {
    const std::string name = "caf\xe9-\xff.txt";
    DialogUser user({std::vector<std::string>{File(name)}});
    form->openFsbClick(form->openFsb);
    EXPECT_EQ(Rows(form), (std::vector<Row>{Digested(name)}));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return Shown(form, 0, 0).endsWith(QString::fromUtf8("caf\xef\xbf\xbd-\xef\xbf\xbd.txt"));
    }));
}

} // namespace
