/*
 * Saves a list while something stands in the way, and checks what the user is told and what is
 * left on disk. The fixture fills the window with rows and a finished gauge, and a test then sets
 * a fault: lost write access, an unusable path or a file-size limit. A Snapshot taken once the
 * fault's files are in place is compared with one taken after the save, so a changed old list, a
 * stray file or an altered window shows up as inequality. WriteLock must be released before a
 * retry can succeed.
 */
#include "SaveSupport.h"

#include <csignal>
#include <linux/fs.h>
#include <optional>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>

namespace {

// Reads the inode's flags, changes one bit and writes them back, so other attributes of the file
// survive. False means the open or either ioctl failed, as on a file system without these flags.
bool SetImmutable(const std::string& path, bool on) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    // Skipped when the read failed: flags would then start from 0, and writing that back would
    // wipe the file's other attributes.
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
}

// Takes write access away from a file or folder for as long as it lives. Root writes through
// mode bits, so as root the file system's immutable flag does it instead.
class WriteLock {
public:
    explicit WriteLock(std::string path) : FPath(std::move(path)) {
        if (::geteuid() != 0) {
            // Kept so Release can put back the exact mode; 0755, for example, becomes 0555 while
            // locked.
            FOldMode = ModeOf(FPath);
            FLocked = ::chmod(FPath.c_str(), FOldMode & ~0222) == 0;
        } else {
            // Both take the same result, so Release clears the flag just when setting it worked.
            FImmutable = FLocked = SetImmutable(FPath, true);
        }
    }
    // Also covers a test that leaves early through a failed ASSERT, since the lock is a local of
    // the test body.
    ~WriteLock() { Release(); }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;
    bool Locked() const { return FLocked; }
    void Release() {
        if (!FLocked)
            return;
        if (FImmutable)
            SetImmutable(FPath, false);
        else
            ::chmod(FPath.c_str(), FOldMode);
        // Makes a second call do nothing, so the destructor may follow an explicit Release.
        FLocked = false;
    }

private:
    std::string FPath;
    mode_t FOldMode = 0;
    bool FLocked = false;
    bool FImmutable = false;
};

// What a failed save must not change; two are compared member by member.
struct Snapshot {
    std::vector<std::string> names;
    std::string list;
    int rows;
    int progress;
    std::string cells;
    bool operator==(const Snapshot&) const = default;
};

class SaveFailure : public SaveTest {
protected:
    // Adds seven rows, one of them without a digest, and sets the gauge and labels by hand to
    // match a finished run.
    void SetUp() override {
        SaveTest::SetUp();
        AddFile("a.txt", "a");
        AddRow(dir + "gone", false);
        AddFile("b.txt", "abc");
        for (int i = 0; i < 4; ++i)
            AddFile("some longer file name " + std::to_string(i) + ".txt", std::to_string(i));
        form->stepFg->SetProgress(100);
        form->Label1->SetCaption("Sum is 7 Files");
        form->Label2->SetCaption("Operated 7 Files");
        form->Label3->SetCaption("Completed");
    }
    // Reads the list through chosen, so chosen must be set first. The names come from the given
    // folder.
    Snapshot Take(const std::string& folder) {
        return {ListFolder(folder), ReadBytes(chosen), form->checkLv->Items()->Count(),
                form->stepFg->Progress(),
                form->Label1->Caption() + "|" + form->Label2->Caption() + "|" +
                    form->Label3->Caption()};
    }
    // Clears the boxes at the end so a later save in the same test is judged on its own. The
    // ASSERT leaves just this helper, not the calling test.
    void ExpectOneErrorBox(const std::string& text) {
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, text);
        EXPECT_EQ(boxes[0].caption, app->Title());
        EXPECT_EQ(boxes[0].flags, MB_OK | MB_ICONERROR);
        boxes.clear();
    }
};

struct CreateCase {
    const char* label;
    const char* chosen;   // relative to the test folder
    const char* existing; // contents of a list already there, or null
    const char* locked;   // what loses write access, or null
};

void PrintTo(const CreateCase& c, std::ostream* os) {
    *os << c.label;
}

// In LockedExistingList the folder stays writable and the list alone is locked. Under mode bits a
// rename over it would succeed, yet the save is expected to refuse.
const CreateCase kCreateCases[] = {
    {"LockedFolderNewName", "locked/list.md5", nullptr, "locked"},
    {"LockedExistingList", "locked/list.md5", "old list\r\n", "locked/list.md5"},
    {"NameIsAFolder", "locked", nullptr, nullptr},
    {"FolderMissing", "locked/missing/list.md5", nullptr, nullptr},
};

class CannotCreate : public SaveFailure, public testing::WithParamInterface<CreateCase> {};

TEST_P(CannotCreate, ReportsThePathAndLeavesEverythingAsItWas) {
    const CreateCase& c = GetParam();
    const std::string folder = dir + "locked";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    chosen = dir + c.chosen;
    if (c.existing) {
        ASSERT_TRUE(WriteBytes(chosen, c.existing));
    }
    std::optional<WriteLock> lock;
    if (c.locked) {
        // Locked after the existing list is written, since that write would otherwise fail too.
        lock.emplace(dir + c.locked);
        if (!lock->Locked())
            GTEST_SKIP() << "cannot take write access away from " << c.locked
                         << " here (needs the immutable flag as root)";
    }
    const Snapshot before = Take(folder);
    Save();
    ExpectOneErrorBox("Cannot create file " + chosen + ".");
    EXPECT_EQ(Take(folder), before);

    // Once the fault is gone the same save goes through.
    if (!lock)
        return;
    // Cases without a lock returned above because their fault lies in the path itself and does not
    // go away.
    lock->Release();
    Save();
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(ReadBytes(chosen).starts_with("0cc175b9c0f1b6a831c399e269772661  a.txt\r\n"));
}

INSTANTIATE_TEST_SUITE_P(Faults, CannotCreate, testing::ValuesIn(kCreateCases),
                         [](const auto& info) { return std::string(info.param.label); });

// A list the user may write in a folder the user may not is overwritten in place, as a plain
// overwrite would do it, rather than refused.
TEST_F(SaveFailure, ListInALockedFolderIsOverwrittenInPlace) {
    const std::string folder = dir + "locked";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    chosen = folder + "/list.md5";
    // 3002 bytes against a new list of 334, so a save that forgot to truncate would leave Q's
    // behind.
    ASSERT_TRUE(WriteBytes(chosen, std::string(3000, 'Q') + "\r\n"));
    ASSERT_EQ(::chmod(chosen.c_str(), 0640), 0);
    struct stat before {};
    ASSERT_EQ(::stat(chosen.c_str(), &before), 0);
    WriteLock lock(folder);
    if (!lock.Locked())
        GTEST_SKIP() << "cannot take write access away from the folder here";
    Save();
    EXPECT_TRUE(boxes.empty());
    lock.Release();
    const std::string saved = ReadBytes(chosen);
    EXPECT_TRUE(saved.starts_with("0cc175b9c0f1b6a831c399e269772661  a.txt\r\n"));
    EXPECT_EQ(saved.find('Q'), std::string::npos) << "the old list's tail is left";
    struct stat after {};
    ASSERT_EQ(::stat(chosen.c_str(), &after), 0);
    // The same inode shows the file was rewritten, not replaced by another one under its name.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(ListFolder(folder), std::vector<std::string>{"list.md5"});
}

// Negative, so it cannot be mistaken for a real byte count.
constexpr long long kAllButLastByte = -1;

struct LimitCase {
    const char* label;
    long long fits;       // bytes any file may hold, or kAllButLastByte of the whole list
    const char* existing; // a list already there, or null
    bool signalIgnored;   // false: the signal a write past the limit raises kills by default
};

void PrintTo(const LimitCase& c, std::ostream* os) {
    *os << c.label;
}

// The new list is 334 bytes: two lines of 41 and four of 63. A limit of 100 therefore cuts it 18
// bytes into the third line.
const LimitCase kLimitCases[] = {
    {"NothingFitsNewName", 0, nullptr, true},
    {"PartWayNewName", 100, nullptr, true},
    {"PartWayOverAList", 100, "an older list that must survive\r\n", true},
    {"LastByteMissingOverAList", kAllButLastByte, "x\r\n", true},
    {"PartWayOverAListSignalAtDefault", 100, "an older list that must survive\r\n", false},
};

class WriteFails : public SaveFailure, public testing::WithParamInterface<LimitCase> {};

// The file-size limit cuts the write short as a full disk would.
TEST_P(WriteFails, KeepsTheOldListAndLeavesNoTemporaryFile) {
    const LimitCase& c = GetParam();
    rlim_t limit = static_cast<rlim_t>(c.fits);
    if (c.fits == kAllButLastByte) {
        // An unhindered save measures the whole list, giving a limit of 333; the file is then
        // removed so it does not enter the snapshot.
        chosen = dir + "whole.md5";
        Save();
        limit = ReadBytes(chosen).size() - 1;
        ASSERT_EQ(::unlink(chosen.c_str()), 0);
    }
    chosen = dir + "list.md5";
    if (c.existing) {
        ASSERT_TRUE(WriteBytes(chosen, c.existing));
    }
    const Snapshot before = Take(dir);
    // The limit and the signal setting apply to a whole process, and an ordinary user cannot raise
    // a lowered hard limit again. They are set inside this callback, and its findings come back as
    // text.
    const std::string shown = InChild([&] {
        std::signal(SIGXFSZ, c.signalIgnored ? SIG_IGN : SIG_DFL);
        const rlimit r{limit, limit};
        if (::setrlimit(RLIMIT_FSIZE, &r) != 0)
            return std::string("<setrlimit failed>");
        Save();
        // The program leaves the signal as it found it.
        if (std::signal(SIGXFSZ, SIG_DFL) != (c.signalIgnored ? SIG_IGN : SIG_DFL))
            return std::string("<signal disposition changed>");
        if (boxes.size() != 1)
            return "<boxes: " + std::to_string(boxes.size()) + ">";
        return boxes[0].text + "|" + boxes[0].caption;
    });
    EXPECT_EQ(shown, "Stream write error.|" + app->Title());
    EXPECT_EQ(Take(dir), before);
}

INSTANTIATE_TEST_SUITE_P(Faults, WriteFails, testing::ValuesIn(kLimitCases),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
