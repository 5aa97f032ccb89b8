/*
 * Checks the exact bytes of a saved list and what saving does to the files and window around it. A
 * table of rows and expected text drives two suites: one compares the bytes, the other hands the
 * list to md5sum to verify against real files. The single tests cover naming relative to the
 * list's folder, saves that must write nothing, file modes, symbolic links and the untouched
 * window. They set chosen before saving to name the target; the cancelled case leaves it unset.
 */
#include "SaveSupport.h"

#include <sys/stat.h>

namespace {

// Digests of the RFC 1321 test inputs, written out so the expected files do not depend on the
// code under test.
const std::string kEmpty = "d41d8cd98f00b204e9800998ecf8427e";
// Digest of the content "a". These strings must stay above kListCases, whose initialiser joins
// them at start-up in order of definition.
const std::string kA = "0cc175b9c0f1b6a831c399e269772661";
const std::string kAbc = "900150983cd24fb0d6963f7d28e17f72";
// Digest of "message digest"; it also fills the old lines in the replacement test.
const std::string kMessage = "f96b697d7cb7938d525a2f31aaf161d0";

struct FileRow {
    std::string relPath;
    std::string content;
    bool digested = true; // false: the row of a file that could not be read
};

struct ListCase {
    const char* label;
    std::vector<FileRow> rows;
    std::string expected;
    bool checkable; // every line names a distinct file from the list's folder: md5sum -c can run
};

void PrintTo(const ListCase& c, std::ostream* os) {
    *os << c.label;
}

// Names go out byte for byte unless they hold a line feed or carriage return. Then the line starts
// with a backslash, and those characters and any backslash in the name are escaped: x\y, line
// feed, z becomes x\\y\nz, while q\r, written with a plain backslash and letter, stays as it is.
const ListCase kListCases[] = {
    {"MiddleRowFailed",
     {{"a.txt", "a"}, {"b.txt", "", false}, {"c.txt", "abc"}},
     kA + "  a.txt\r\n" + kAbc + "  c.txt\r\n",
     true},
    // Files in sub-folders of the list's folder are named from there, so md5sum -c finds them.
    {"SameNameInTwoSubFolders",
     {{"one/same.txt", "a"}, {"two/same.txt", "abc"}, {"one/deeper/-lead x\xff", ""}},
     kA + "  one/same.txt\r\n" + kAbc + "  two/same.txt\r\n" + kEmpty +
         "  one/deeper/-lead x\xff\r\n",
     true},
    {"EmptyFileFiveLetterName", {{"empty", ""}}, kEmpty + "  empty\r\n", true},
    {"NameWithSpaces",
     {{"my digest list input.txt", "message digest"}},
     kMessage + "  my digest list input.txt\r\n",
     true},
    // A backslash alone splits nothing: the line stays as it is.
    {"NameWithBackslash", {{"back\\slash.txt", "a"}}, kA + "  back\\slash.txt\r\n", true},
    {"NameWithColon", {{"c:a.txt", "a"}}, kA + "  c:a.txt\r\n", true},
    {"NameWithLineFeed", {{"two\nlines.txt", "abc"}}, "\\" + kAbc + "  two\\nlines.txt\r\n", true},
    {"NameWithCarriageReturn", {{"cr\r.txt", "a"}}, "\\" + kA + "  cr\\r.txt\r\n", true},
    {"LineFeedAndBackslash",
     {{"x\\y\nz", "abc"}, {"plain", "a"}},
     "\\" + kAbc + "  x\\\\y\\nz\r\n" + kA + "  plain\r\n",
     true},
    {"NameNotUtf8", {{"\xff\xfe-\xc3.bin", "a"}}, kA + "  \xff\xfe-\xc3.bin\r\n", true},
    {"ManyNamesTogether",
     {{"a b.txt", "a"},
      {"gone", "", false},
      {"q\\r", "abc"},
      {"n\nl", ""},
      {"\xe4\xb8\xad.md", "a"}},
     kA + "  a b.txt\r\n" + kAbc + "  q\\r\r\n" + "\\" + kEmpty + "  n\\nl\r\n" + kA +
         "  \xe4\xb8\xad.md\r\n",
     true},
};

// A case marked not checkable still has its bytes compared but is kept from md5sum.
std::vector<ListCase> CheckableCases() {
    std::vector<ListCase> cases;
    for (const ListCase& c : kListCases)
        if (c.checkable)
            cases.push_back(c);
    return cases;
}

// GoogleTest builds test names from these labels, so they must be unique and hold just letters,
// digits and underscores.
std::string CaseName(const testing::TestParamInfo<ListCase>& info) {
    return info.param.label;
}

class SaveListBytes : public SaveTest, public testing::WithParamInterface<ListCase> {};
// A suite of its own, so it can run a different set of cases with the same fixture.
class SaveListCheck : public SaveListBytes {};

TEST_P(SaveListBytes, WritesExactlyTheDigestedRows) {
    for (const FileRow& row : GetParam().rows)
        AddFile(row.relPath, row.content, row.digested);
    chosen = dir + "list.md5";
    Save();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(dialogRuns, 1);
    const std::string saved = ReadBytes(chosen);
    EXPECT_EQ(saved, GetParam().expected);
    EXPECT_TRUE(saved.ends_with("\r\n"));
    EXPECT_FALSE(saved.ends_with("\r\n\r\n"));
    // A line starts with a hex digit or a backslash, so this byte so early could come just from a
    // mark.
    EXPECT_EQ(saved.substr(0, 3).find('\xef'), std::string::npos) << "no byte-order mark";
}

TEST_P(SaveListCheck, SavedListPassesMd5sumCheck) {
    int digested = 0;
    for (const FileRow& row : GetParam().rows) {
        AddFile(row.relPath, row.content, row.digested);
        // Adds 1 for a digested row and 0 for a failed one; ManyNamesTogether has five rows and
        // expects four.
        digested += row.digested;
    }
    chosen = dir + "list.md5";
    Save();
    const CheckResult check = RunMd5sumCheck(dir, "list.md5");
    EXPECT_EQ(check.exitCode, 0) << check.output;
    // The exit code is not enough: md5sum may skip a malformed line with a warning and still
    // return 0. Counting the OK lines catches a row lost that way.
    size_t oks = 0;
    for (size_t at = check.output.find(": OK\n"); at != std::string::npos;
         at = check.output.find(": OK\n", at + 1))
        ++oks;
    EXPECT_EQ(oks, static_cast<size_t>(digested)) << check.output;
}

INSTANTIATE_TEST_SUITE_P(Rows, SaveListBytes, testing::ValuesIn(kListCases), CaseName);
INSTANTIATE_TEST_SUITE_P(Rows, SaveListCheck, testing::ValuesIn(CheckableCases()), CaseName);

// Files outside the list's folder are named alone, the same name twice for two folders.
TEST_F(SaveTest, SameNameInTwoFoldersBesideTheListsFolderGivesTheNameTwice) {
    AddFile("one/same.txt", "a");
    AddFile("two/same.txt", "abc");
    AddFile("three/same.txt", "");
    // This folder shares the leading text "three" with the list's folder but lies outside it. A
    // prefix test that ignored the separator would give a wrong name here.
    AddFile("threefold/x/same.txt", "a");
    chosen = dir + "three/list.md5";
    Save();
    EXPECT_EQ(ReadBytes(chosen), kA + "  same.txt\r\n" + kAbc + "  same.txt\r\n" + kEmpty +
                                     "  same.txt\r\n" + kA + "  same.txt\r\n");
}

TEST_F(SaveTest, EmptyFileWithFiveLetterNameGivesA41ByteLine) {
    AddFile("empty", "");
    chosen = dir + "list.md5";
    Save();
    EXPECT_EQ(ReadBytes(chosen), "d41d8cd98f00b204e9800998ecf8427e  empty\r\n");
    // 32 digits, two spaces, five letters and CR LF make 41.
    EXPECT_EQ(ReadBytes(chosen).size(), 41u);
}

// Tries both Save() and the nSaveMD5Value item, and neither may reach the dialog.
TEST_F(SaveTest, EmptyListOpensNoDialogAndWritesNothing) {
    chosen = dir + "list.md5";
    Save();
    form->nSaveMD5Value->Click();
    EXPECT_EQ(dialogRuns, 0);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(ListFolder(dir), std::vector<std::string>{});
}

TEST_F(SaveTest, CancelledDialogWritesNothing) {
    AddFile("a.txt", "a");
    Save();
    EXPECT_EQ(dialogRuns, 1);
    EXPECT_EQ(ListFolder(dir), std::vector<std::string>{"a.txt"});
}

// Every file failed: the dialog still opens, and the name the user confirmed is left alone.
TEST_F(SaveTest, NoDigestedRowOpensTheDialogAndTouchesNoFile) {
    AddRow(dir + "gone1", false);
    AddRow(dir + "gone2", false);
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "existing list" : "new name");
        chosen = dir + (existing ? "old.md5" : "new.md5");
        if (existing) {
            ASSERT_TRUE(WriteBytes(chosen, "old contents\r\n"));
            ASSERT_EQ(::chmod(chosen.c_str(), 0600), 0);
        }
        // Zeroed because stat fails for the new name and its result is ignored: before and after
        // then both stay zero, and a file created by mistake would show a real inode.
        struct stat before {};
        ::stat(chosen.c_str(), &before);
        const int runs = dialogRuns;
        form->nSaveMD5Value->Click();
        EXPECT_EQ(dialogRuns, runs + 1);
        EXPECT_TRUE(boxes.empty());
        struct stat after {};
        ::stat(chosen.c_str(), &after);
        // A changed inode betrays a replaced file, a changed time one rewritten in place.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        EXPECT_EQ(ReadBytes(chosen), existing ? "old contents\r\n" : "<missing>");
    }
    // The new name from the first pass is absent too, and no temporary file is left.
    EXPECT_EQ(ListFolder(dir), std::vector<std::string>{"old.md5"});
}

TEST_F(SaveTest, ReplacingAListLeavesOnlyTheNewLinesAndItsMode) {
    AddFile("a.txt", "a");
    chosen = dir + "list.md5";
    std::string old;
    // Twenty lines, each longer than the single new one, so any remainder of the old list would
    // show in the comparison.
    for (int i = 0; i < 20; ++i)
        old += kMessage + "  an older and much longer line " + std::to_string(i) + "\r\n";
    ASSERT_TRUE(WriteBytes(chosen, old));
    ASSERT_EQ(::chmod(chosen.c_str(), 0640), 0);
    Save();
    EXPECT_EQ(ReadBytes(chosen), kA + "  a.txt\r\n");
    EXPECT_EQ(ModeOf(chosen), 0640u);
    EXPECT_EQ(ListFolder(dir), (std::vector<std::string>{"a.txt", "list.md5"}));
}

// A new list gets 0666 less the umask, as any file the user makes.
TEST_F(SaveTest, NewListTakesTheUmask) {
    AddFile("a.txt", "a");
    for (const mode_t mask : {mode_t{022}, mode_t{027}, mode_t{077}, mode_t{0}}) {
        SCOPED_TRACE(mask);
        // A fresh name for each mask, because an existing list would keep its old mode. The mask
        // appears in decimal: 027 gives list23.md5, whose mode must be 0640.
        chosen = dir + "list" + std::to_string(mask) + ".md5";
        // The mask belongs to the whole process, so it is put back straight after the save.
        const mode_t previous = ::umask(mask);
        Save();
        ::umask(previous);
        EXPECT_EQ(ModeOf(chosen), 0666u & ~mask);
    }
}

TEST_F(SaveTest, SymbolicLinkStaysAndItsFileIsReplaced) {
    AddFile("a.txt", "a");
    ASSERT_EQ(::mkdir((dir + "real").c_str(), 0755), 0);
    ASSERT_TRUE(WriteBytes(dir + "real/target.md5", "old\r\n"));
    // An unusual mode, so that a file made anew under a common umask would not match it by chance.
    ASSERT_EQ(::chmod((dir + "real/target.md5").c_str(), 0604), 0);
    // Relative links, and a link to a link, as users make them.
    ASSERT_EQ(::symlink("real/target.md5", (dir + "link.md5").c_str()), 0);
    ASSERT_EQ(::symlink("link.md5", (dir + "link2.md5").c_str()), 0);
    // A link whose file does not exist yet: saving creates it.
    ASSERT_EQ(::symlink("real/fresh.md5", (dir + "dangling.md5").c_str()), 0);

    // The first name leads through link.md5 to real/target.md5, the second to a file that the save
    // must create.
    for (const char* name : {"link2.md5", "dangling.md5"}) {
        SCOPED_TRACE(name);
        chosen = dir + name;
        Save();
        struct stat st {};
        // lstat looks at the link itself; stat would follow it and miss a link replaced by a plain
        // file.
        ASSERT_EQ(::lstat(chosen.c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        EXPECT_EQ(ReadBytes(chosen), kA + "  a.txt\r\n");
    }
    EXPECT_EQ(ReadBytes(dir + "real/target.md5"), kA + "  a.txt\r\n");
    EXPECT_EQ(ModeOf(dir + "real/target.md5"), 0604u);
    // Also shows that no temporary file stays beside the links' targets.
    EXPECT_EQ(ListFolder(dir + "real"), (std::vector<std::string>{"fresh.md5", "target.md5"}));
    EXPECT_TRUE(boxes.empty());
}

// Saving reads the list; it changes nothing the user sees.
TEST_F(SaveTest, SaveLeavesRowsGaugeAndCellsAlone) {
    AddFile("a.txt", "a");
    AddRow(dir + "gone", false);
    form->stepFg->SetProgress(100);
    form->Label1->SetCaption("Sum is 2 Files");
    form->Label2->SetCaption("Operated 2 Files");
    form->Label3->SetCaption("Completed");
    chosen = dir + "list.md5";
    Save();
    // Stops here on a wrong count, since the next lines index both rows.
    ASSERT_EQ(form->checkLv->Items()->Count(), 2);
    // A digested row carries one sub-item and a failed row none; saving must not add or drop any.
    EXPECT_EQ((*form->checkLv->Items())[0]->SubItems.Count(), 1);
    EXPECT_EQ((*form->checkLv->Items())[1]->SubItems.Count(), 0);
    EXPECT_EQ(form->stepFg->Progress(), 100);
    EXPECT_EQ(form->Label1->Caption(), "Sum is 2 Files");
    EXPECT_EQ(form->Label2->Caption(), "Operated 2 Files");
    EXPECT_EQ(form->Label3->Caption(), "Completed");
    EXPECT_EQ(ReadBytes(chosen), kA + "  a.txt\r\n");
}

} // namespace
