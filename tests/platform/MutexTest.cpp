// The single-instance lock between real processes: each case starts the probe helper with a
// controlled HOME, TMPDIR and XDG_RUNTIME_DIR under a fresh folder, and reads what it was told.
#include "ChildProcess.h"
#include "Files.h"
#include "Lock.h"
#include "Windows.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The probe prints GetLastError() and then whether it got a handle, so "0 1" is success with a
// handle.
const std::string Owned = "0 1";
// 183 is ERROR_ALREADY_EXISTS; a later taker still gets a non-null handle, only not the ownership.
const std::string Taken = "183 1";

// A failed lock: a code other than success and "already exists", and no handle; the program
// then starts unguarded.
bool Unguarded(const std::string& line) {
    // Both numbers must parse before they are judged, so an empty line from a probe that died
    // counts as false. "183 1" is false as well, since being told that the lock exists is not a
    // failed lock.
    unsigned error = 0;
    int handle = -1;
    return std::sscanf(line.c_str(), "%u %d", &error, &handle) == 2 && error != ERROR_SUCCESS &&
           error != ERROR_ALREADY_EXISTS && handle == 0;
}

// Uses lstat, so a symbolic link reports on itself and not on its target. The mask keeps the
// permission, set-id and sticky bits; the largest such value is 07777, so 0xffff for a missing
// path can never be mistaken for a real mode.
unsigned Perms(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0xffff;
}

class MutexTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FTemp.IsValid());
        // MakeFolder builds on FRoot, so this has to be set before the first folder is made.
        FRoot = FTemp.Path();
        FTmp = FRoot / "tmp";
        // The mode given at creation is cut by the umask, so the sticky, world-writable mode is
        // set by a separate chmod.
        fs::create_directory(FTmp);
        ::chmod(FTmp.c_str(), 01777);
        FHome = MakeFolder("home", 0700);
    }

    // A shared TMPDIR is set only to show that nothing goes there.
    std::vector<std::string> Env(const std::optional<std::string>& runtime = {}) const {
        std::vector<std::string> extra{"TMPDIR=" + FTmp.string(), "HOME=" + FHome.string()};
        // Tests for presence, not content: an empty string is passed on as a variable set to
        // nothing, which is a different case from an unset one.
        if (runtime)
            extra.push_back("XDG_RUNTIME_DIR=" + *runtime);
        if (FStateHome)
            extra.push_back("XDG_STATE_HOME=" + *FStateHome);
        // Both XDG names are listed even when `extra` has no value for them, because the cases
        // about an unset folder depend on the test runner's own values staying out of the probe.
        return EnvironmentWith({"XDG_RUNTIME_DIR", "TMPDIR", "HOME", "XDG_STATE_HOME"}, extra);
    }

    // Starts a probe that stays alive until its input is closed or it is killed. The call returns
    // without waiting for the lock, so read the first line before relying on the name being held.
    std::unique_ptr<ChildProcess> Holder(const std::string& name,
                                         const std::optional<std::string>& runtime = {}) const {
        return std::make_unique<ChildProcess>(
            std::vector<std::string>{KORVANE_MUTEX_PROBE, name, "hold"}, Env(runtime));
    }

    // Takes the name in a process of its own that ends at once; returns what it was told.
    std::string Probe(const std::string& name, const std::optional<std::string>& runtime = {}) {
        // Reading the line and then waiting means the probe is gone on return. If it owned the
        // name, the name is free again, but its lock file stays behind, which is what lets the
        // tests look at the file afterwards.
        ChildProcess probe({KORVANE_MUTEX_PROBE, name}, Env(runtime));
        const std::string line = probe.ReadLine();
        EXPECT_EQ(probe.Wait(), 0) << name;
        return line;
    }

    // Where the lock goes without a runtime folder: the user's state folder.
    fs::path Fallback() const { return FHome / ".local" / "state" / "korvane"; }

    // `before` and the fallback folder, with the folders above it, holding the lock for `name`.
    std::set<std::string> WithFallbackLock(std::set<std::string> before,
                                           const std::string& name) const {
        // Climbs from the fallback folder and stops before the home, adding
        // home/.local/state/korvane, home/.local/state and home/.local. Folders already in
        // `before` are absorbed by the set, so it does not matter which of them existed.
        for (fs::path p = Fallback(); p != FHome; p = p.parent_path())
            before.insert(Relative(p));
        before.insert(Relative(Fallback() / os::LockFileName(name)));
        return before;
    }

    // Every entry under the test's folder, relative to it, symbolic links not followed.
    std::set<std::string> Tree() const {
        // Holds names only. A changed mode does not show up here, which is why the tests check
        // Perms separately.
        std::set<std::string> entries;
        for (const auto& entry : fs::recursive_directory_iterator(FRoot))
            entries.insert(fs::relative(entry.path(), FRoot).string());
        return entries;
    }

    std::string Relative(const fs::path& path) const { return fs::relative(path, FRoot).string(); }

    // Makes one level only, so the parent must exist; `name` may itself be a relative path such as
    // "home/.local/state/korvane". The chmod sets the exact mode whatever the umask is, and also
    // applies to a folder that was already there.
    fs::path MakeFolder(const std::string& name, unsigned mode) const {
        const fs::path path = FRoot / name;
        fs::create_directory(path);
        ::chmod(path.c_str(), mode);
        return path;
    }

    // Owns everything the test makes. Its destructor gives the owner access to folders made with
    // modes such as 0500 and then deletes the tree.
    TempFolder FTemp;

    fs::path FRoot;
    fs::path FTmp;
    // Env and Fallback read this at each call, so assigning it moves both the next probe's HOME
    // and the place where the lock is expected.
    fs::path FHome;
    // No value means XDG_STATE_HOME is not given to the probes; a test that sets it affects the
    // processes started afterwards.
    std::optional<std::string> FStateHome;
};

// Serves only as a lock name: the probe hands it to CreateMutexA and does not run or open it as a
// program.
const std::string ExeName = "/opt/Korvane/bin/korvane";

TEST_F(MutexTest, SecondTakerOfTheSameNameIsToldItExistsAndCannotFreeIt) {
    auto first = Holder(ExeName);
    ASSERT_EQ(first->ReadLine(), Owned);

    EXPECT_EQ(Probe(ExeName), Taken);
    // A copy that ended after being told leaves the lock with the first.
    EXPECT_EQ(Probe(ExeName), Taken);

    // This copy gets a real handle without owning the lock, so its ReleaseMutex has to be refused
    // for lack of ownership and not for a null handle.
    auto second = Holder(ExeName);
    ASSERT_EQ(second->ReadLine(), Taken);
    second->Send("release\n");
    const std::string released = second->ReadLine();
    // Only the result and the space after it are compared; the error code that follows is left
    // open.
    EXPECT_EQ(released.substr(0, 2), "0 ") << "a copy that never owned the lock released it";
    EXPECT_EQ(Probe(ExeName), Taken);

    first->CloseInput();
    EXPECT_EQ(first->Wait(), 0);
    // The second copy is still running with its handle here, so a handle without ownership must
    // not keep the name taken.
    EXPECT_EQ(Probe(ExeName), Owned);
}

TEST_F(MutexTest, OwnerReleasingFreesTheNameWhileItRuns) {
    auto owner = Holder(ExeName);
    ASSERT_EQ(owner->ReadLine(), Owned);
    // The owner goes on waiting for input after this, so the name can only have become free
    // through the release and not through the process ending.
    owner->Send("release\n");
    EXPECT_EQ(owner->ReadLine().substr(0, 2), "1 ");
    EXPECT_EQ(Probe(ExeName), Owned);
}

TEST_F(MutexTest, NamesAreComparedByteForByte) {
    // One name is held throughout. Each variant below must come back as owned, which shows that it
    // maps to a lock of its own, without folding case or normalising the path.
    auto holder = Holder(ExeName);
    ASSERT_EQ(holder->ReadLine(), Owned);
    for (const std::string other : {
             "/opt/korvane/bin/korvane",  // case differs
             "/opt/Korvane/bin/korvane2", // another file name
             "/opt/Korvane/bin/korvan",   // a prefix
             "/opt/Korvane/bin/korvane/", // trailing slash
             "/opt/Korvane//bin/korvane", // same file, other spelling
             "/opt/Korvane/lib/korvane",  // another folder
         })
        EXPECT_EQ(Probe(other), Owned) << other;
    // Shows that the holder still had its lock all along; otherwise the answers above would prove
    // nothing.
    EXPECT_EQ(Probe(ExeName), Taken);
}

TEST_F(MutexTest, NameIsFreeAgainWhenItsHolderEndsHoweverItEnds) {
    const struct {
        const char* how;
        std::function<void(ChildProcess&)> end;
        // A process killed by a signal is expected as 128 plus the signal number, so SIGKILL,
        // which is 9, gives 137.
        int exitCode;
    } endings[] = {
        {"normal exit", [](ChildProcess& p) { p.CloseInput(); }, 0},
        {"SIGTERM", [](ChildProcess& p) { p.Signal(SIGTERM); }, 128 + SIGTERM},
        {"SIGKILL", [](ChildProcess& p) { p.Signal(SIGKILL); }, 128 + SIGKILL},
    };
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.how);
        auto holder = Holder(ExeName);
        ASSERT_EQ(holder->ReadLine(), Owned);
        // Makes sure the name really was taken before the holder ends, so that the last probe
        // shows a change.
        ASSERT_EQ(Probe(ExeName), Taken);
        ending.end(*holder);
        // Waiting comes before the next probe: until the process is gone, the kernel may still
        // hold its lock.
        EXPECT_EQ(holder->Wait(), ending.exitCode);
        EXPECT_EQ(Probe(ExeName), Owned);
    }
}

TEST_F(MutexTest, OfCopiesStartedTogetherExactlyOneOwnsTheName) {
    std::vector<std::unique_ptr<ChildProcess>> copies;
    // All copies are started before any answer is read, so they compete. They also stay alive: a
    // winner that ended early would free the name and let another copy own it too.
    for (int i = 0; i < 8; ++i)
        copies.push_back(Holder(ExeName));
    int owners = 0;
    int told = 0;
    for (auto& copy : copies) {
        const std::string line = copy->ReadLine();
        owners += line == Owned;
        told += line == Taken;
    }
    EXPECT_EQ(owners, 1);
    // One owner and seven told make eight, so no copy got a third answer such as a failed lock.
    EXPECT_EQ(told, 7);
}

TEST_F(MutexTest, AnyNameMakesOneFileInsideTheLockFolder) {
    // Names that would climb out of the folder, contain separators or bytes that are not UTF-8, or
    // exceed the 255 bytes Linux file systems commonly allow for one file name, if they were used
    // as they are.
    const std::string names[] = {
        "../../../../../../../tmp/escaped",
        "..",
        "/",
        "/with space/and  two/../korvane",
        std::string("/bytes/\xff\xfe\xc0\xaf/..\x80/korvane"),
        "line\nbreak",
        std::string(5000, '/'),
        std::string(3000, 'k'),
    };
    for (const auto& name : names) {
        SCOPED_TRACE(name.substr(0, 60));
        // Removes only the last folder, so each pass checks that it is created again with the
        // right mode.
        fs::remove_all(Fallback());
        const auto before = Tree();
        EXPECT_EQ(Probe(name), Owned);
        // Exactly one new file may appear. A name taken as a path would add other entries or leave
        // the expected one out.
        EXPECT_EQ(Tree(), WithFallbackLock(before, name));
        EXPECT_EQ(Perms(Fallback()), 0700u);
        EXPECT_EQ(Perms(Fallback() / os::LockFileName(name)), 0600u);
    }
}

TEST_F(MutexTest, OwnRuntimeFolderHoldsTheLock) {
    const fs::path run = MakeFolder("run", 0700);
    const auto before = Tree();
    auto holder = Holder(ExeName, run.string());
    ASSERT_EQ(holder->ReadLine(), Owned);
    EXPECT_EQ(Probe(ExeName, run.string()), Taken);
    // Nothing but the lock file in the runtime folder may be new, so a folder made under the home
    // fails the comparison.
    auto expected = before;
    expected.insert(Relative(run / os::LockFileName(ExeName)));
    EXPECT_EQ(Tree(), expected) << "the fallback folder was made although the runtime one is fine";
}

TEST_F(MutexTest, UnusableRuntimeFolderFallsBackToTheUsersOwnFolder) {
    const struct {
        const char* what;
        // A function and not a value, because some cases must first make the folder, and only when
        // their turn comes.
        std::function<std::optional<std::string>()> runtime;
    } cases[] = {
        {"unset", [] { return std::nullopt; }},
        {"empty", [] { return ""; }},
        {"relative", [] { return "run"; }},
        {"missing", [this] { return (FRoot / "missing").string(); }},
        {"group writable", [this] { return MakeFolder("group", 0770).string(); }},
        {"world writable", [this] { return MakeFolder("world", 01777).string(); }},
        // By its mode, so root, who could write there anyway, falls back as well.
        {"not writable by the user", [this] { return MakeFolder("read-only", 0500).string(); }},
        {"not searchable by the user",
         [this] { return MakeFolder("unsearchable", 0600).string(); }},
        {"a symbolic link",
         [this] {
             // The target is a private folder that would do by itself, so the link is the only
             // reason for turning it down.
             fs::create_directory_symlink(MakeFolder("real", 0700), FRoot / "link");
             return (FRoot / "link").string();
         }},
        {"a file",
         [this] {
             std::fclose(std::fopen((FRoot / "file").c_str(), "w"));
             return (FRoot / "file").string();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(Fallback());
        // Has to run before the tree is recorded; otherwise the folder that the case makes would
        // count as something the probe left behind.
        const auto runtime = c.runtime();
        const auto before = Tree();
        EXPECT_EQ(Probe(ExeName, runtime), Owned);
        EXPECT_EQ(Tree(), WithFallbackLock(before, ExeName));
        EXPECT_EQ(Perms(Fallback()), 0700u);
    }
}

// Someone else could have made the fallback folder first; taking the lock there would let
// them hold it or watch it, so the program runs unguarded instead.
TEST_F(MutexTest, UntrustworthyFallbackFolderLeavesTheProgramUnguarded) {
    const struct {
        const char* what;
        std::function<void(const fs::path&)> plant;
    } cases[] = {
        {"a symbolic link to a private folder",
         [this](const fs::path& at) {
             // If the probe followed the link, its lock file would appear in "elsewhere" and
             // change the tree.
             fs::create_directory_symlink(MakeFolder("elsewhere", 0700), at);
         }},
        {"group writable", [this](const fs::path& at) { MakeFolder(Relative(at), 0770); }},
        {"world writable", [this](const fs::path& at) { MakeFolder(Relative(at), 0777); }},
        {"a file", [](const fs::path& at) { std::fclose(std::fopen(at.c_str(), "w")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(Fallback());
        // Makes only the folders above, leaving the last name free for the case to put its own
        // entry there.
        fs::create_directories(Fallback().parent_path());
        c.plant(Fallback());
        const auto before = Tree();
        auto first = Holder(ExeName);
        // The first copy keeps running while the second is probed, so this also shows that two
        // unguarded copies do not stop each other.
        EXPECT_TRUE(Unguarded(first->ReadLine()));
        EXPECT_TRUE(Unguarded(Probe(ExeName))) << "a second copy was stopped";
        EXPECT_EQ(Tree(), before);
        first->CloseInput();
        EXPECT_EQ(first->Wait(), 0);
    }
}

TEST_F(MutexTest, FoldersOfAnotherUserAreNotUsed) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a folder to another user needs root";
    // Any user other than the one running the test would do; past the check above, that one is
    // root.
    const uid_t nobody = 65534;
    const fs::path theirs = MakeFolder("theirs", 0700);
    ASSERT_EQ(::chown(theirs.c_str(), nobody, nobody), 0);

    // As the runtime folder: the lock goes to the user's own fallback folder.
    auto before = Tree();
    // Root could write into this folder whatever its mode, so the fallback has to come from a
    // check of the owner.
    EXPECT_EQ(Probe(ExeName, theirs.string()), Owned);
    EXPECT_EQ(Tree(), WithFallbackLock(before, ExeName));

    // As the fallback folder: refused.
    fs::remove_all(Fallback());
    // The probe above has already made .local and state, so only the last folder is missing and
    // one level is enough.
    MakeFolder(Relative(Fallback()), 0700);
    ASSERT_EQ(::chown(Fallback().c_str(), nobody, nobody), 0);
    before = Tree();
    EXPECT_TRUE(Unguarded(Probe(ExeName)));
    EXPECT_EQ(Tree(), before);
}

TEST_F(MutexTest, SomethingPlantedUnderTheLockFileNameIsNotFollowedOrOpened) {
    const fs::path target = FRoot / "target";
    const struct {
        const char* what;
        std::function<void(const fs::path&)> plant;
    } cases[] = {
        {"a dangling symbolic link", [&](const fs::path& at) { fs::create_symlink(target, at); }},
        {"a symbolic link to a file",
         [&](const fs::path& at) {
             // The target gets 0644, which differs from the 0600 of a lock file, so a mode changed
             // through the link would be noticed.
             std::fclose(std::fopen(target.c_str(), "w"));
             ::chmod(target.c_str(), 0644);
             fs::create_symlink(target, at);
         }},
        {"a FIFO", [](const fs::path& at) { ::mkfifo(at.c_str(), 0600); }},
        {"a folder", [](const fs::path& at) { fs::create_directory(at); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(Fallback());
        fs::remove(target);
        fs::create_directories(Fallback().parent_path());
        // The folder itself is in order, so only the planted entry can be the cause of the failed
        // lock.
        MakeFolder(Relative(Fallback()), 0700);
        c.plant(Fallback() / os::LockFileName(ExeName));
        const auto before = Tree();
        // A missing target gives 0xffff, so in the dangling case a file created through the link
        // changes this value and fails the last check.
        const unsigned targetPerms = Perms(target);
        // A plain write-only open of a FIFO waits for a reader, so a probe that did that would
        // hang instead of answering.
        EXPECT_TRUE(Unguarded(Probe(ExeName)));
        EXPECT_EQ(Tree(), before);
        EXPECT_EQ(Perms(target), targetPerms);
    }
}

// Without a runtime folder the lock stays out of the shared temporary folder, so whatever
// another user makes there under the name a per-user folder would have leaves the guard on.
TEST_F(MutexTest, WhatOthersMakeInTheTemporaryFolderLeavesTheGuardOn) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "making things that belong to another user needs root";
    const uid_t other = 65534;
    // For root, whose user id is 0, this is "korvane-0" in the shared folder.
    const fs::path planted = FTmp / ("korvane-" + std::to_string(::geteuid()));
    const fs::path theirs = FRoot / "theirs";
    const struct {
        const char* what;
        std::function<void()> plant;
    } cases[] = {
        {"a folder open to all", [&] { MakeFolder(Relative(planted), 0777); }},
        {"a private folder of theirs", [&] { MakeFolder(Relative(planted), 0700); }},
        {"a link to a folder of theirs",
         [&] { fs::create_directory_symlink(MakeFolder("theirs", 0700), planted); }},
        {"a file", [&] { std::fclose(std::fopen(planted.c_str(), "w")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // remove_all takes away a link but not what it points to, so the linked folder is removed
        // separately.
        fs::remove_all(planted);
        fs::remove_all(theirs);
        fs::remove_all(FHome / ".local");
        c.plant();
        // lchown changes the link itself where chown would follow it; the link's target gets its
        // new owner below.
        ASSERT_EQ(::lchown(planted.c_str(), other, other), 0);
        if (fs::exists(theirs)) {
            ASSERT_EQ(::chown(theirs.c_str(), other, other), 0);
        }
        const auto before = Tree();
        auto first = Holder(ExeName);
        ASSERT_EQ(first->ReadLine(), Owned);
        EXPECT_EQ(Probe(ExeName), Taken);
        EXPECT_EQ(Tree(), WithFallbackLock(before, ExeName));
        first->CloseInput();
        EXPECT_EQ(first->Wait(), 0);
    }
}

TEST_F(MutexTest, StateHomeHoldsTheLockWhenItIsAnAbsolutePath) {
    const fs::path state = MakeFolder("state", 0700);
    FStateHome = state.string();
    auto holder = Holder(ExeName);
    ASSERT_EQ(holder->ReadLine(), Owned);
    EXPECT_EQ(Probe(ExeName), Taken);
    // XDG_STATE_HOME stands in for .local/state, so the korvane folder lies directly under it.
    EXPECT_TRUE(fs::is_regular_file(state / "korvane" / os::LockFileName(ExeName)));
    EXPECT_EQ(Perms(state / "korvane"), 0700u);

    // A relative one is not a path the program can rely on: the home's folder is used.
    holder->CloseInput();
    EXPECT_EQ(holder->Wait(), 0);
    // A folder of this name still exists under the test's root with the earlier lock in it, so
    // `before` already contains that file and only the one under the home may be new.
    FStateHome = "state";
    const auto before = Tree();
    EXPECT_EQ(Probe(ExeName), Owned);
    EXPECT_EQ(Tree(), WithFallbackLock(before, ExeName));
}

// A state folder that someone else could swap or empty is no place for the lock; with nowhere
// safe the program runs unguarded rather than trusting it.
TEST_F(MutexTest, StateFolderOthersCouldReplaceIsNotUsed) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a folder to another user needs root";
    const uid_t other = 65534;
    const struct {
        const char* what;
        std::function<void()> arrange;
    } cases[] = {
        {"home writable by all", [&] { ::chmod(FHome.c_str(), 0777); }},
        {"home writable by its group", [&] { ::chmod(FHome.c_str(), 0770); }},
        {"home inside a folder writable by all",
         [&] {
             // The home itself is private here, but whoever can write to the folder above it could
             // rename it and put another in its place.
             const fs::path open = MakeFolder("open", 0777);
             fs::create_directory(open / "home");
             ::chmod((open / "home").c_str(), 0700);
             FHome = open / "home";
         }},
        {"home belongs to another user",
         [&] { EXPECT_EQ(::chown(FHome.c_str(), other, other), 0); }},
        {".local belongs to another user",
         [&] {
             fs::create_directory(FHome / ".local");
             EXPECT_EQ(::chown((FHome / ".local").c_str(), other, other), 0);
         }},
        {".local writable by all",
         [&] {
             fs::create_directory(FHome / ".local");
             ::chmod((FHome / ".local").c_str(), 0777);
         }},
        {"state home writable by all", [&] { FStateHome = MakeFolder("state", 0777).string(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Earlier cases change the home's mode or owner, or point FHome elsewhere, so each case
        // starts from a new home and no state home.
        fs::remove_all(FRoot / "open");
        fs::remove_all(FRoot / "state");
        fs::remove_all(FRoot / "home");
        FHome = MakeFolder("home", 0700);
        FStateHome.reset();
        c.arrange();
        const auto before = Tree();
        EXPECT_TRUE(Unguarded(Probe(ExeName)));
        // The refusal must come before anything is made, so not even a missing .local may appear.
        EXPECT_EQ(Tree(), before);
    }
}

} // namespace
