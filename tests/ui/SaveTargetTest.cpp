// Where a save may write: links in folders that other users share, owners and modes of
// replaced lists, lists the user may write in folders the user may not, very long paths, and
// a save cut short by a kill. The other users are made-up ids that the tests take on in a
// forked child, since the suite runs as root.
#include "AtomicFile.h"
#include "SaveSupport.h"

#include <csignal>
#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/wait.h>

namespace {

const std::string kALine = "0cc175b9c0f1b6a831c399e269772661  a.txt\r\n";

// An id that names no account here, from `from` upwards.
uid_t UnusedId(uid_t from) {
    while (::getpwuid(from) != nullptr || ::getgrgid(from) != nullptr)
        ++from;
    return from;
}

const uid_t kSaver = UnusedId(61000);      // the user who saves
const uid_t kOther = UnusedId(kSaver + 1); // another user on the same machine

// Becomes `uid` (with a group of the same number) for the rest of the process. Root stays
// the saved id so that a test may still act as another user in the middle; the checks the
// program makes go by the effective id.
bool Become(uid_t uid) {
    if (uid == 0)
        return true;
    return ::setgroups(0, nullptr) == 0 && ::setresgid(uid, uid, 0) == 0 &&
           ::setresuid(uid, uid, 0) == 0;
}

// Acts as root for a moment in a child that became someone else.
template <class Body> bool AsRoot(Body body) {
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (::seteuid(0) != 0 || ::setegid(0) != 0)
        return false;
    const bool done = body();
    if (::setegid(gid) != 0 || ::seteuid(uid) != 0)
        ::_exit(3); // must not go on as root
    return done;
}

struct Owned {
    uid_t uid;
    mode_t mode;
    std::string bytes;
    bool operator==(const Owned&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Owned& o) {
    return os << "uid " << o.uid << " mode " << std::oct << o.mode << std::dec << " \""
              << o.bytes.substr(0, 60) << "\"";
}

Owned OwnedOf(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return {0, 0, "<missing>"};
    return {st.st_uid, st.st_mode & 07777, ReadBytes(path)};
}

std::string LinkText(const std::string& path) {
    char buffer[4096];
    const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer);
    return n < 0 ? "<not a link>" : std::string(buffer, static_cast<size_t>(n));
}

class SaveTargetTest : public SaveTest {
protected:
    void SetUp() override {
        SaveTest::SetUp();
        if (::geteuid() != 0)
            GTEST_SKIP() << "taking on other users' ids needs root";
        // Others must reach the folders the tests make inside.
        ASSERT_EQ(::chmod(temp.Path().c_str(), 0755), 0);
        AddFile("a.txt", "a");
    }
    std::string Folder(const std::string& name, uid_t owner, mode_t mode) {
        const std::string path = dir + name;
        EXPECT_EQ(::mkdir(path.c_str(), 0700), 0) << path;
        EXPECT_EQ(::chown(path.c_str(), owner, owner), 0);
        EXPECT_EQ(::chmod(path.c_str(), mode), 0);
        return path + "/";
    }
    void OwnedFile(const std::string& path, uid_t owner, mode_t mode, const std::string& bytes) {
        ASSERT_TRUE(WriteBytes(path, bytes)) << path;
        ASSERT_EQ(::chown(path.c_str(), owner, owner), 0);
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    }
    static bool Link(const std::string& target, const std::string& at, uid_t owner) {
        ::unlink(at.c_str());
        return ::symlink(target.c_str(), at.c_str()) == 0 &&
               ::lchown(at.c_str(), owner, owner) == 0;
    }
    // Saves to `chosen` as `saver` in a child; the text of the box shown, or "" for none.
    std::string SaveAs(uid_t saver) {
        return InChild([&] {
            if (!Become(saver))
                return std::string("<could not become ") + std::to_string(saver) + ">";
            Save();
            std::string shown;
            for (const ShownBox& box : boxes)
                shown += box.text;
            return shown;
        });
    }
};

enum class LinkOwner { Other, Saver, FolderOwner };
enum class Plant { ToAFile, Dangling, DuringTheQuestion };

struct LinkCase {
    const char* label;
    bool sharedFolder; // sticky and writable by all, as /tmp; else the saver's own folder
    LinkOwner owner;
    Plant plant;
    bool followed;
};

void PrintTo(const LinkCase& c, std::ostream* os) {
    *os << c.label;
}

const LinkCase kLinkCases[] = {
    {"OtherUsersLinkToAFile", true, LinkOwner::Other, Plant::ToAFile, false},
    {"OtherUsersDanglingLink", true, LinkOwner::Other, Plant::Dangling, false},
    {"OtherUsersLinkSwappedInDuringTheQuestion", true, LinkOwner::Other, Plant::DuringTheQuestion,
     false},
    {"OwnLinkInSharedFolder", true, LinkOwner::Saver, Plant::ToAFile, true},
    {"OwnDanglingLinkInSharedFolder", true, LinkOwner::Saver, Plant::Dangling, true},
    {"FolderOwnersLinkInSharedFolder", true, LinkOwner::FolderOwner, Plant::ToAFile, true},
    {"OtherUsersLinkInOwnFolder", false, LinkOwner::Other, Plant::ToAFile, true},
};

class SaveThroughLink : public SaveTargetTest,
                        public testing::WithParamInterface<std::tuple<LinkCase, bool>> {};

// A link another user planted in a shared folder is refused, whether it leads to a file or
// to nothing and whether it was there before the Save dialog or came while it asked; nothing
// outside the folder changes. Links the user may follow there are saved through as before.
TEST_P(SaveThroughLink, FollowsOnlyLinksTheKernelWouldLetTheUserFollow) {
    const LinkCase& c = std::get<0>(GetParam());
    const uid_t saver = std::get<1>(GetParam()) ? 0 : kSaver;
    const std::string folder =
        c.sharedFolder ? Folder("shared", 0, 01777) : Folder("own", saver, 0755);
    // What the link leads to lies in a folder of the saver's, where the saver may write.
    const std::string outside = Folder("outside", saver, 0755);
    const std::string target = outside + (c.plant == Plant::Dangling ? "fresh.md5" : "keep.md5");
    if (c.plant != Plant::Dangling)
        OwnedFile(target, saver, 0640, "the saver's own file\n");
    const uid_t linkOwner = c.owner == LinkOwner::Other   ? kOther
                            : c.owner == LinkOwner::Saver ? saver
                                                          : 0;
    chosen = folder + "list.md5";
    if (c.plant == Plant::DuringTheQuestion) {
        // A file of the other user's stands there when the dialog asks to replace it.
        OwnedFile(chosen, kOther, 0644, "theirs\n");
        TFileDialog::ExecuteSeam = [&](TFileDialog& dialog) {
            if (!AsRoot([&] { return Link(target, chosen, linkOwner); }))
                return false; // no save: the test fails on the missing link
            dialog.FileName = chosen;
            return true;
        };
    } else {
        ASSERT_TRUE(Link(target, chosen, linkOwner));
    }
    const Owned before = OwnedOf(target);
    const std::vector<std::string> outsideBefore = ListFolder(outside);

    const std::string shown = SaveAs(saver);

    EXPECT_EQ(LinkText(chosen), target);
    EXPECT_EQ(ListFolder(folder), std::vector<std::string>{"list.md5"});
    if (c.followed) {
        EXPECT_EQ(shown, "");
        EXPECT_EQ(ReadBytes(target), kALine);
        EXPECT_EQ(OwnedOf(target).uid, saver);
    } else {
        EXPECT_EQ(shown, "Cannot create file " + chosen + ".");
        EXPECT_EQ(OwnedOf(target), before);
        EXPECT_EQ(ListFolder(outside), outsideBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(Links, SaveThroughLink,
                         testing::Combine(testing::ValuesIn(kLinkCases), testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).label) +
                                    (std::get<1>(info.param) ? "AsRoot" : "AsUser");
                         });

// A replaced list keeps its owner, group and mode, as an edit in place would leave them.
TEST_F(SaveTargetTest, ReplacedListKeepsOwnerGroupAndMode) {
    const struct {
        const char* what;
        uid_t owner;
        gid_t group;
        mode_t mode;
    } cases[] = {
        {"another user's private list", kSaver, kSaver, 0600},
        {"shared with a group the owner is not named after", kSaver, kOther, 0640},
        {"root's list", 0, 0, 0644},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        chosen = dir + "list.md5";
        ASSERT_TRUE(WriteBytes(chosen, "an older list\r\n"));
        ASSERT_EQ(::chown(chosen.c_str(), c.owner, c.group), 0);
        ASSERT_EQ(::chmod(chosen.c_str(), c.mode), 0);
        Save();
        EXPECT_TRUE(boxes.empty());
        struct stat st {};
        ASSERT_EQ(::stat(chosen.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, c.owner);
        EXPECT_EQ(st.st_gid, c.group);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        EXPECT_EQ(ReadBytes(chosen), kALine);
        ASSERT_EQ(::unlink(chosen.c_str()), 0);
    }
}

struct InPlaceCase {
    const char* label;
    uid_t fileOwner; // kNoFile: the name is new
    mode_t mode;
    rlim_t sizeLimit;
    const char* shown; // what the box says, with "%" for the path; "" when the save goes through
};

constexpr uid_t kNoFile = static_cast<uid_t>(-1);

void PrintTo(const InPlaceCase& c, std::ostream* os) {
    *os << c.label;
}

const InPlaceCase kInPlaceCases[] = {
    {"OwnWritableList", kSaver, 0644, RLIM_INFINITY, ""},
    {"OwnReadOnlyList", kSaver, 0444, RLIM_INFINITY, "Cannot create file %."},
    {"RootsList", 0, 0644, RLIM_INFINITY, "Cannot create file %."},
    {"NewName", kNoFile, 0, RLIM_INFINITY, "Cannot create file %."},
    {"NewListDoesNotFit", kSaver, 0644, 20, "Stream write error."},
};

class SaveInPlace : public SaveTargetTest, public testing::WithParamInterface<InPlaceCase> {};

// The saver's own list in root's folder: written over where it stands, once the new bytes
// are known to fit, and refused where the file itself may not be written.
TEST_P(SaveInPlace, OverwritesOnlyAFileTheUserMayWrite) {
    const InPlaceCase& c = GetParam();
    const std::string folder = Folder("roots", 0, 0755);
    chosen = folder + "list.md5";
    const std::string old(500, 'Q');
    if (c.fileOwner != kNoFile)
        OwnedFile(chosen, c.fileOwner, c.mode, old);
    struct stat before {};
    ::stat(chosen.c_str(), &before);

    const std::string shown = InChild([&] {
        const rlimit limit{c.sizeLimit, c.sizeLimit};
        if (!Become(kSaver) || ::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return std::string("<could not set up the saver>");
        Save();
        return boxes.empty() ? std::string() : boxes[0].text;
    });

    std::string expected = c.shown;
    if (const size_t at = expected.find('%'); at != std::string::npos)
        expected.replace(at, 1, chosen);
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(ListFolder(folder), c.fileOwner == kNoFile ? std::vector<std::string>{}
                                                         : std::vector<std::string>{"list.md5"});
    if (c.fileOwner == kNoFile)
        return;
    EXPECT_EQ(ReadBytes(chosen), expected.empty() ? kALine : old);
    struct stat after {};
    ASSERT_EQ(::stat(chosen.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, c.fileOwner);
    EXPECT_EQ(after.st_mode & 07777, c.mode);
}

INSTANTIATE_TEST_SUITE_P(RootsFolder, SaveInPlace, testing::ValuesIn(kInPlaceCases),
                         [](const auto& info) { return std::string(info.param.label); });

// A path of 4,090 bytes is a valid name; the file beside it while it is written must not
// need a longer one.
TEST_F(SaveTargetTest, TargetPathNearTheLimitIsSaved) {
    // Folders up to 4,080 bytes, then a name of 10: shorter than the temporary file's.
    std::string folder = dir;
    while (folder.size() < 4080) {
        const size_t room = 4080 - folder.size();
        folder += std::string(room > 250 ? 200 : room - 1, 'd') + "/";
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    }
    chosen = folder + "list-1.md5";
    ASSERT_EQ(chosen.size(), 4090u);
    Save();
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0].text.substr(0, 40));
    EXPECT_EQ(ReadBytes(chosen), kALine);
    EXPECT_EQ(ListFolder(folder), std::vector<std::string>{"list-1.md5"});
}

// Whenever a save is killed, the folder holds the list, old or new, and nothing else.
TEST_F(SaveTargetTest, KilledSaveLeavesNoTemporaryFile) {
    chosen = dir + "list.md5";
    ASSERT_TRUE(WriteBytes(chosen, "old\r\n"));
    const std::string big(64 << 20, 'x');
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        for (;;) {
            WriteFileAtomic(chosen, big);
            if (::write(ready[1], "s", 1) != 1)
                ::_exit(1);
        }
    }
    ::close(ready[1]);
    // Once the child has saved once, kill it while it writes the next: the moment is when
    // its descriptors show a file in the folder open beside the list.
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    bool caught = false;
    for (int tries = 0; tries < 100000 && !caught; ++tries, ::usleep(100)) {
        for (const std::string& fd : ListFolder("/proc/" + std::to_string(pid) + "/fd")) {
            const std::string text = LinkText("/proc/" + std::to_string(pid) + "/fd/" + fd);
            if (text.starts_with(temp.Path() + "/") && text != chosen) {
                caught = ::kill(pid, SIGKILL) == 0;
                break;
            }
        }
    }
    if (!caught)
        ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ::close(ready[0]);
    EXPECT_TRUE(caught) << "the save was never seen writing";
    EXPECT_EQ(ListFolder(dir), (std::vector<std::string>{"a.txt", "list.md5"}));
    const std::string left = ReadBytes(chosen);
    EXPECT_TRUE(left == "old\r\n" || left == big);
}

} // namespace
