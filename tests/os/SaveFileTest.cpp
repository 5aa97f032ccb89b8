// Writing a whole file on its own, without the Save handler around it: what is on disk after
// SaveFile returns, the two ways a file is put in place (a new file renamed over the old, or the
// old one written in place), and the rule for the links followed on the way.
#include "SaveFile.h"
#include "Files.h"
#include "SavePlace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <grp.h>
#include <ostream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using os::SaveError;
using os::SaveFile;

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.push_back(e->d_name);
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

bool IsLink(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

class SaveFileTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.IsValid()); }
    TempFolder folder;
};

TEST_F(SaveFileTest, ANewFileGetsTheBytesAndTheModeLessTheUmask) {
    const mode_t old = ::umask(027);
    const std::string path = folder.Path("new.md5");
    const std::string bytes = RandomBytes(70000, 1) + std::string("\0\r\n", 3);
    EXPECT_EQ(SaveFile(path, bytes), SaveError::None);
    ::umask(old);
    EXPECT_EQ(ReadBytes(path), bytes);
    EXPECT_EQ(ModeOf(path), 0640u);
    EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{"new.md5"});
}

TEST_F(SaveFileTest, AReplacedFileKeepsItsMode) {
    const std::string path = folder.Write("list.md5", "old contents, longer than the new\n");
    ASSERT_EQ(::chmod(path.c_str(), 0604), 0);
    EXPECT_EQ(SaveFile(path, "new\n"), SaveError::None);
    EXPECT_EQ(ReadBytes(path), "new\n");
    EXPECT_EQ(ModeOf(path), 0604u);
    EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{"list.md5"});
}

TEST_F(SaveFileTest, AnEmptyFileIsWritten) {
    const std::string path = folder.Write("list.md5", "old\n");
    EXPECT_EQ(SaveFile(path, ""), SaveError::None);
    EXPECT_EQ(ReadBytes(path), "");
}

// The link stays a link, and the file at the end of the chain gets the bytes, wherever it is.
TEST_F(SaveFileTest, ThroughSymbolicLinksTheFileTheyNameIsReplaced) {
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links; // name, target
        std::string end;
    } cases[] = {
        {"relative link", {{"link.md5", "real/target.md5"}}, "real/target.md5"},
        {"chain of links", {{"a.md5", "b.md5"}, {"b.md5", "real/target.md5"}}, "real/target.md5"},
        {"link to a file not there yet", {{"link.md5", "real/later.md5"}}, "real/later.md5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder here;
        here.MakeFolder("real");
        if (c.end == "real/target.md5")
            here.Write(c.end, "old\n");
        for (const auto& [name, target] : c.links)
            ASSERT_EQ(::symlink(target.c_str(), here.Path(name).c_str()), 0);
        const std::string first = here.Path(c.links.front().first);
        EXPECT_EQ(SaveFile(first, "new\n"), SaveError::None);
        EXPECT_EQ(ReadBytes(here.Path(c.end)), "new\n");
        for (const auto& link : c.links)
            EXPECT_TRUE(IsLink(here.Path(link.first))) << link.first;
        EXPECT_EQ(Names(here.Path("real")).size(), 1u) << "a temporary file was left beside it";
    }
}

// Whatever stops the file from being put in place, what was on disk stays as it was and nothing
// of the attempt remains.
TEST_F(SaveFileTest, AFileThatCannotBeMadeLeavesEverythingAsItWas) {
    folder.Write("kept.md5", "kept\n");
    folder.MakeFolder("a folder.md5");
    const struct {
        const char* what;
        std::string path;
    } cases[] = {
        {"folder missing", folder.Path("missing/list.md5")},
        {"a folder stands at the path", folder.Path("a folder.md5")},
        {"a file stands where a folder should", folder.Path("kept.md5/list.md5")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SaveFile(c.path, "new\n"), SaveError::CannotCreate);
        EXPECT_EQ(Names(folder.Path()), (std::vector<std::string>{"a folder.md5", "kept.md5"}));
        EXPECT_TRUE(Names(folder.Path("a folder.md5")).empty());
        EXPECT_EQ(ReadBytes(folder.Path("kept.md5")), "kept\n");
    }
}

// The protected-symlinks rule, case by case: only a sticky folder that everybody may write
// to restricts which links are followed.
TEST(MayFollowLinkTest, OnlyASharedStickyFolderRestrictsTheLinksFollowed) {
    constexpr unsigned Me = 1000, FolderOwner = 0, Other = 1001;
    const struct {
        const char* what;
        unsigned folderMode;
        unsigned linkOwner;
        bool followed;
    } cases[] = {
        {"own link, sticky world-writable folder", 01777, Me, true},
        {"folder owner's link, sticky world-writable folder", 01777, FolderOwner, true},
        {"another user's link, sticky world-writable folder", 01777, Other, false},
        {"another user's link, sticky folder only its group may write", 01775, Other, true},
        {"another user's link, world-writable folder, not sticky", 00777, Other, true},
        {"another user's link, private folder", 00755, Other, true},
        {"another user's link, sticky folder nobody else may write", 01755, Other, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(os::MayFollowLink(c.folderMode | S_IFDIR, FolderOwner, c.linkOwner, Me),
                  c.followed);
    }
}

// The same rule on disk: in a folder like /tmp the user's own link is followed; another user's
// is refused and nothing changes where it points.
TEST_F(SaveFileTest, InASharedStickyFolderOnlyLinksTheUserMayFollowAreFollowed) {
    const std::string shared = folder.MakeFolder("shared");
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    const std::string target = folder.Write("target.md5", "old\n");
    const std::string link = shared + "/link.md5";
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    EXPECT_EQ(SaveFile(link, "mine\n"), SaveError::None);
    EXPECT_EQ(ReadBytes(target), "mine\n");
    EXPECT_TRUE(IsLink(link));

    if (::geteuid() != 0)
        GTEST_SKIP() << "a link that belongs to another user can only be made as root";
    constexpr uid_t Nobody = 65534;
    ASSERT_EQ(::lchown(link.c_str(), Nobody, Nobody), 0);
    EXPECT_EQ(SaveFile(link, "theirs\n"), SaveError::CannotCreate);
    EXPECT_EQ(ReadBytes(target), "mine\n");
    EXPECT_EQ(Names(shared), std::vector<std::string>{"link.md5"});
}

// The protected-regular rule, case by case: only a sticky folder that others than its owner
// may write to restricts which files are written over.
TEST(MayWriteOverTest, OnlyASharedStickyFolderRestrictsTheFilesReplaced) {
    constexpr unsigned Me = 1000, FolderOwner = 0, Other = 1001;
    const struct {
        const char* what;
        unsigned folderMode;
        unsigned fileOwner;
        bool replaced;
    } cases[] = {
        {"own file, sticky world-writable folder", 01777, Me, true},
        {"folder owner's file, sticky world-writable folder", 01777, FolderOwner, true},
        {"another user's file, sticky world-writable folder", 01777, Other, false},
        {"another user's file, sticky folder its group may write", 01770, Other, false},
        {"another user's file, world-writable folder, not sticky", 00777, Other, true},
        {"another user's file, sticky folder nobody else may write", 01755, Other, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(os::MayWriteOver(c.folderMode | S_IFDIR, FolderOwner, c.fileOwner, Me),
                  c.replaced);
    }
}

struct Status {
    uid_t owner;
    mode_t mode;
    std::string bytes;
    bool operator==(const Status&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Status& s) {
    return out << "owner " << s.owner << ", mode " << std::oct << s.mode << std::dec << ", \""
               << s.bytes << "\"";
}

Status StatusOf(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return {0, 0, "<missing>"};
    return {st.st_uid, st.st_mode & 07777, ReadBytes(path)};
}

// SaveFile as `user` (and a group of the same number) in a child; what it said as the exit
// code, 100 when the child could not become that user.
int SaveAs(uid_t user, const std::string& path, const std::string& bytes) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (user != 0 && (::setgroups(0, nullptr) != 0 || ::setresgid(user, user, user) != 0 ||
                          ::setresuid(user, user, user) != 0))
            ::_exit(100);
        ::_exit(static_cast<int>(SaveFile(path, bytes)));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A folder like /tmp, where anybody may plant a file under the name a user is about to save
// to: another user's file is refused and stays exactly as it was, and a list never ends up
// another user's or writable by them. (Outside root, the sticky bit alone keeps a user from
// replacing a file of someone else's there.)
TEST_F(SaveFileTest, InASharedStickyFolderAnotherUsersFileIsNotWrittenOver) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "files and saves of other users can only be made as root";
    constexpr uid_t Nobody = 65534, Saver = 65533;
    ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0) << "other users must reach the folder";
    const struct {
        const char* what;
        mode_t folderMode;
        uid_t folderOwner;
        uid_t fileOwner;
        mode_t fileMode;
        uid_t saver;
        Status after; // "new" when saved
    } cases[] = {
        {"nobody's file, saved by root", 01777, 0, Nobody, 0644, 0, {Nobody, 0644, "theirs"}},
        {"nobody's file, sticky folder of a group",
         01770,
         Saver,
         Nobody,
         0664,
         0,
         {Nobody, 0664, "theirs"}},
        {"nobody's file open to all, saved by another user",
         01777,
         0,
         Nobody,
         0666,
         Saver,
         {Nobody, 0666, "theirs"}},
        {"the folder owner's file, saved by root", 01770, Saver, Saver, 06664, 0, {0, 0644, "new"}},
        {"root's own file", 01777, 0, 0, 0660, 0, {0, 0660, "new"}},
        {"the saver's own file, its group may write",
         01777,
         0,
         Saver,
         0664,
         Saver,
         {Saver, 0664, "new"}},
        {"nobody's file open to all in the saver's own folder",
         0755,
         Saver,
         Nobody,
         0666,
         Saver,
         {Saver, 0644, "new"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string here = folder.MakeFolder(std::to_string(&c - cases));
        ASSERT_EQ(::chown(here.c_str(), c.folderOwner, c.folderOwner), 0);
        ASSERT_EQ(::chmod(here.c_str(), c.folderMode), 0);
        const std::string path = folder.Write(std::to_string(&c - cases) + "/list.md5", "theirs");
        ASSERT_EQ(::chown(path.c_str(), c.fileOwner, c.fileOwner), 0);
        ASSERT_EQ(::chmod(path.c_str(), c.fileMode), 0);
        const SaveError expected =
            c.after.bytes == "new" ? SaveError::None : SaveError::CannotCreate;
        EXPECT_EQ(SaveAs(c.saver, path, "new"), static_cast<int>(expected));
        EXPECT_EQ(StatusOf(path), c.after);
        EXPECT_EQ(Names(here), std::vector<std::string>{"list.md5"});
    }
}

ino_t InodeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// A folder the user may not write: the user's own file there is written over where it stands;
// a new name there cannot be made, and a file the user may not write is left alone.
TEST_F(SaveFileTest, InAFolderTheUserMayNotWriteTheFileIsWrittenInPlace) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write any folder, so the in-place path is never taken";
    const std::string locked = folder.MakeFolder("locked");
    const std::string list = folder.Write("locked/list.md5", std::string(500, 'Q'));
    const std::string readOnly = folder.Write("locked/read-only.md5", "kept\n");
    ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
    const ino_t inode = InodeOf(list);
    ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);

    EXPECT_EQ(SaveFile(list, "new\n"), SaveError::None);
    EXPECT_EQ(ReadBytes(list), "new\n");
    EXPECT_EQ(InodeOf(list), inode) << "replaced rather than written in place";
    EXPECT_EQ(SaveFile(locked + "/new.md5", "new\n"), SaveError::CannotCreate);
    EXPECT_EQ(SaveFile(readOnly, "new\n"), SaveError::CannotCreate);
    EXPECT_EQ(ReadBytes(readOnly), "kept\n");
    EXPECT_EQ(Names(locked), (std::vector<std::string>{"list.md5", "read-only.md5"}));
}

// In a child under a file-size limit of 20 bytes, so the limit ends with the child: what
// SaveFile said, and the test's own failures, as its exit code.
int SaveUnderSizeLimit(const std::string& path, const std::string& bytes) {
    const pid_t child = ::fork();
    if (child == 0) {
        const rlimit limit{20, 20};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            ::_exit(100);
        ::_exit(static_cast<int>(SaveFile(path, bytes)));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Bytes that cannot all be written are a write error on either path, and the old file stays
// as it was where it was replaced, not written over.
TEST_F(SaveFileTest, BytesThatDoNotFitAreAWriteErrorAndTheOldFileStays) {
    const std::string old(10, 'o');
    const std::string big(500, 'n');
    const std::string list = folder.Write("list.md5", old);
    EXPECT_EQ(SaveUnderSizeLimit(list, big), static_cast<int>(SaveError::WriteFailed));
    EXPECT_EQ(ReadBytes(list), old);
    EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{"list.md5"});

    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write any folder, so the in-place path is never taken";
    ASSERT_EQ(::chmod(folder.Path().c_str(), 0555), 0);
    EXPECT_EQ(SaveUnderSizeLimit(list, big), static_cast<int>(SaveError::WriteFailed));
    EXPECT_EQ(ReadBytes(list), old) << "bytes that cannot fit were written in place";
    ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0);
}

} // namespace
