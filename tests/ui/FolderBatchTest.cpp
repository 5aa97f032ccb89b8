// A folder digested whole: every file below it as find lists it, one batch, the middle cell
// counting what the walk found, folders it could not read told once at the end; then the list
// saved in the folder checks from there, with md5sum and with Korvane itself.
#include "CheckSupport.h"
#include "SaveSupport.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

class FolderBatchTest : public CheckTest {
protected:
    // Sub-folders, names with spaces, not UTF-8, with a leading '-', hidden ones, a link that
    // loops back up, a link to a file, and, for a user that is not root, a folder it may not
    // read.
    std::string Tree() {
        for (const char* name : {"top.txt", ".hidden", "sub/a b.txt", "sub/deeper/-lead",
                                 "sub/deeper/--", "\xff\xfe dir/x\xe9.bin", "sub.txt", "sub0/y"})
            File(name);
        EXPECT_EQ(::symlink("..", files.Path("sub/deeper/loop").c_str()), 0);
        EXPECT_EQ(::symlink("../top.txt", files.Path("sub/link.txt").c_str()), 0);
        File("shut/secret");
        File("shut/inner/more");
        EXPECT_EQ(::chmod(files.Path("shut").c_str(), 0), 0);
        return files.Path();
    }
    // What find lists under `root`, each digested.
    static std::vector<Row> Expected(const std::string& root) {
        std::vector<Row> rows;
        for (const std::string& path : FindFiles(root))
            rows.emplace_back(path, OracleMd5OfFile(path));
        return rows;
    }
    void SaveAs(const std::string& path) {
        const ScopedSeam<decltype(TFileDialog::ExecuteSeam)> user(TFileDialog::ExecuteSeam,
                                                                  [&](TFileDialog& dialog) {
                                                                      dialog.FileName = path;
                                                                      return true;
                                                                  });
        form->saveFsb->DoClick();
    }
};

TEST_F(FolderBatchTest, AFolderIsDigestedAsFindListsItAndItsListChecksFromThere) {
    const std::string root = Tree();
    const std::vector<Row> expected = Expected(root);
    ASSERT_GE(expected.size(), 8u);
    PostDigestFolders(form, {root});
    EXPECT_EQ(form->checkLv->Items()->Count(), 0) << "handled before the loop ran";
    ProcessDrops();
    EXPECT_EQ(Rows(form), expected);
    const std::string count = FilesText(static_cast<long long>(expected.size()));
    ExpectCells("Sum is " + count, "Operated " + count, "Completed");
    if (::geteuid() == 0) {
        EXPECT_TRUE(boxes.empty());
    } else {
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "1 folder below \"" + root + "\" cannot be read; the first is \"" +
                                     root + "/shut\".");
    }

    SaveAs(root + "/sums.md5");
    const CheckResult check = RunMd5sumCheck(root, "sums.md5");
    EXPECT_EQ(check.exitCode, 0) << check.output;
    std::size_t oks = 0;
    for (std::size_t at = check.output.find(": OK\n"); at != std::string::npos;
         at = check.output.find(": OK\n", at + 1))
        ++oks;
    EXPECT_EQ(oks, expected.size()) << check.output;
    EXPECT_NE(ReadBytes(root + "/sums.md5").find("  sub/deeper/-lead\r\n"), std::string::npos);

    form->checkLv->Items()->Clear();
    boxes.clear();
    form->CheckList(root + "/sums.md5");
    ExpectCells("Sum is " + count, "Checked " + count, "All Passed");
    EXPECT_TRUE(boxes.empty());
}

// Each folder is a batch of its own; a folder with no file gives no row, a folder that cannot
// be read says so, and a file named as a folder is its own one file, as find takes them.
TEST_F(FolderBatchTest, EachNameIsABatchOfItsOwn) {
    File("one/a");
    File("one/b");
    files.MakeFolder("empty/inside");
    const std::string lone = File("lone.txt");
    PostDigestFolders(form, {files.Path("one"), files.Path("empty"), lone, files.Path("gone")});
    ProcessDrops();
    EXPECT_EQ(Rows(form),
              (std::vector<Row>{Digested("one/a"), Digested("one/b"), Digested("lone.txt")}));
    ExpectCells("Sum is 3 Files", "Operated 0 Files", "Completed");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "The folder \"" + files.Path("gone") + "\" cannot be read.");
}

} // namespace
