// The walk of a folder's files against `find -type f` sorted in byte order, on a tree that
// holds what it must pass over: links to files and folders (a loop among them), FIFOs,
// sockets, devices, and folders it may not read.
#include "FolderWalk.h"
#include "Files.h"
#include "FolderFeed.h"
#include "HangGuard.h"
#include "RefusedNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using digestcore::WalkFolder;
using digestcore::WalkResult;

std::vector<std::string> Walked(const std::string& root, WalkResult* result = nullptr) {
    std::vector<std::string> paths;
    const WalkResult walk = WalkFolder(root, [&](std::string path) {
        paths.push_back(std::move(path));
        return true;
    });
    if (result)
        *result = walk;
    return paths;
}

class FolderWalkTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.IsValid()); }
    // Names whose byte order differs from their order by folders: "a.txt" < "a/" < "a0", '-'
    // and ' ' before '/', bytes above 0x7f after everything, hidden files, a newline.
    void MakeTree() {
        for (const char* name :
             {"a.txt", "a/x", "a/.hidden", "a0", "a-b/y", "a b/z z", "-lead", "sub/deep/er/f",
              "sub/deep/er/g", "sub/deep.txt", "\xff\xfe/non-utf8 \xe9.txt", "new\nline", "B/c",
              "empty/.keep", "sub/deep/er/h/i/j"})
            folder.Write(name, std::string(name) + " body");
        folder.MakeFolder("only/folders/here");
        ASSERT_EQ(::symlink("..", folder.Path("sub/deep/loop").c_str()), 0);
        ASSERT_EQ(::symlink(folder.Path("a.txt").c_str(), folder.Path("sub/file-link").c_str()), 0);
        ASSERT_EQ(::symlink("/", folder.Path("sub/root-link").c_str()), 0);
        folder.MakeFolder("odd");
        for (const RefusedName& refused : RefusedNames())
            refused.make(folder.Path("odd"));
    }
    TempFolder folder;
};

TEST_F(FolderWalkTest, ListsWhatFindListsInByteOrder) {
    MakeTree();
    const std::vector<std::string> expected = FindFiles(folder.Path());
    ASSERT_GE(expected.size(), 15u);
    WalkResult result;
    EXPECT_EQ(Walked(folder.Path(), &result), expected);
    EXPECT_EQ(result.Unreadable, 0u);
    EXPECT_FALSE(result.Stopped);
    // A trailing '/' of the root is not repeated in the paths.
    EXPECT_EQ(Walked(folder.Path() + "//"), expected);
}

TEST_F(FolderWalkTest, TheRootAsFindTakesIt) {
    const std::string file = folder.Write("file", "x");
    folder.MakeFolder("dir");
    ASSERT_EQ(::symlink("dir", folder.Path("dir-link").c_str()), 0);
    ASSERT_EQ(::symlink("file", folder.Path("file-link").c_str()), 0);
    const struct {
        const char* what;
        std::string root;
        std::vector<std::string> files;
        std::size_t unreadable;
    } cases[] = {
        {"a regular file is its own one file", file, {file}, 0},
        {"an empty folder gives nothing", folder.Path("dir"), {}, 0},
        {"a link to a folder is not followed", folder.Path("dir-link"), {}, 0},
        {"a link to a file is not followed", folder.Path("file-link"), {}, 0},
        {"a missing root is a folder not read", folder.Path("missing"), {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WalkResult result;
        EXPECT_EQ(Walked(c.root, &result), c.files);
        EXPECT_EQ(FindFiles(c.root), c.files);
        EXPECT_EQ(result.Unreadable, c.unreadable);
        EXPECT_EQ(result.FirstUnreadable, c.unreadable ? c.root : "");
    }
}

// Permissions do not stop root, so these run as another user only.
TEST_F(FolderWalkTest, FoldersThatCannotBeReadAreCountedTheFirstKept) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every folder";
    for (const char* name : {"b/shut/x", "b/open/y", "c/shut/z", "c/shut/deeper/w", "d/v"})
        folder.Write(name, name);
    folder.Write("c/no-search/u", "u");
    ASSERT_EQ(::chmod(folder.Path("c/shut").c_str(), 0), 0);
    ASSERT_EQ(::chmod(folder.Path("b/shut").c_str(), 0), 0);
    // Its names can be listed but nothing below it opened: its file is listed as find lists it.
    ASSERT_EQ(::chmod(folder.Path("c/no-search").c_str(), 0444), 0);
    WalkResult result;
    const std::vector<std::string> walked = Walked(folder.Path(), &result);
    EXPECT_EQ(walked, FindFiles(folder.Path()));
    EXPECT_EQ(walked, (std::vector<std::string>{folder.Path("b/open/y"),
                                                folder.Path("c/no-search/u"), folder.Path("d/v")}));
    EXPECT_EQ(result.Unreadable, 2u);
    EXPECT_EQ(result.FirstUnreadable, folder.Path("b/shut"));
    WalkResult root;
    EXPECT_TRUE(Walked(folder.Path("c/shut"), &root).empty());
    EXPECT_EQ(root.Unreadable, 1u);
    EXPECT_EQ(root.FirstUnreadable, folder.Path("c/shut"));
}

// Asked before each folder: a tree of empty folders stops as soon as the caller says so.
TEST_F(FolderWalkTest, EndsBetweenFoldersWhenTheCallerSaysSo) {
    for (int i = 0; i < 50; ++i)
        folder.MakeFolder("empty/" + std::to_string(i) + "/inside");
    folder.Write("zz/after", "x");
    int asked = 0;
    std::vector<std::string> paths;
    const WalkResult result = WalkFolder(
        folder.Path(),
        [&](std::string path) {
            paths.push_back(std::move(path));
            return true;
        },
        [&] { return ++asked <= 5; });
    EXPECT_TRUE(result.Stopped);
    EXPECT_EQ(asked, 6);
    EXPECT_TRUE(paths.empty());
}

TEST_F(FolderWalkTest, EndsWhenTheCallerSaysSo) {
    MakeTree();
    std::vector<std::string> paths;
    const WalkResult result = WalkFolder(folder.Path(), [&](std::string path) {
        paths.push_back(std::move(path));
        return paths.size() < 3;
    });
    EXPECT_TRUE(result.Stopped);
    const std::vector<std::string> all = FindFiles(folder.Path());
    EXPECT_EQ(paths, std::vector<std::string>(all.begin(), all.begin() + 3));
}

// The window's side: it takes what was found whenever it is woken, and is woken again for
// anything found after it took, so waiting for a wake-up never misses the end.
TEST_F(FolderWalkTest, TheFeedHandsOverEveryFileAndWakesForTheRest) {
    MakeTree();
    for (int i = 0; i < 300; ++i)
        folder.Write("many/" + std::to_string(i % 7) + "/" + std::to_string(i), "m");
    const HangGuard guard("the feed's wake-ups");
    std::mutex mutex;
    std::condition_variable woken;
    int wakes = 0;
    digestcore::FolderFeed feed(folder.Path(), [&] {
        const std::lock_guard lock(mutex);
        ++wakes;
        woken.notify_one();
    });
    std::vector<std::string> taken;
    int seen = 0;
    for (;;) {
        {
            std::unique_lock lock(mutex);
            woken.wait(lock, [&] { return wakes > seen; });
            seen = wakes;
        }
        if (!feed.Take(taken))
            break;
    }
    EXPECT_EQ(taken, FindFiles(folder.Path()));
    EXPECT_EQ(feed.Result().Unreadable, 0u);
}

// A feed that goes mid-walk stops its thread: the destructor returns, and no wake-up comes
// after it (a thread left running would go on finding files and waking).
TEST_F(FolderWalkTest, AFeedGoneMidWalkStopsItsThread) {
    for (int i = 0; i < 2000; ++i)
        folder.Write("f/" + std::to_string(i % 40) + "/" + std::to_string(i), "");
    const HangGuard guard("the feed's destructor");
    std::atomic<int> wakes{0};
    {
        digestcore::FolderFeed feed(folder.Path(), [&] { ++wakes; });
    }
    const int after = wakes;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(wakes, after);
}

} // namespace
