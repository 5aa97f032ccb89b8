// Writing a whole file on its own, without the Save handler around it: what is on disk after
// WriteFileAtomic returns or throws.
#include "AtomicFile.h"
#include "Files.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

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

class AtomicFileTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.IsValid()); }
    TempFolder folder;
};

TEST_F(AtomicFileTest, ANewFileGetsTheBytesAndTheModeLessTheUmask) {
    const mode_t old = ::umask(027);
    const std::string path = folder.Path("new.md5");
    const std::string bytes = RandomBytes(70000, 1) + std::string("\0\r\n", 3);
    EXPECT_NO_THROW(WriteFileAtomic(path, bytes));
    ::umask(old);
    EXPECT_EQ(ReadBytes(path), bytes);
    EXPECT_EQ(ModeOf(path), 0640u);
    EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{"new.md5"});
}

TEST_F(AtomicFileTest, AReplacedFileKeepsItsMode) {
    const std::string path = folder.Write("list.md5", "old contents, longer than the new\n");
    ASSERT_EQ(::chmod(path.c_str(), 0604), 0);
    EXPECT_NO_THROW(WriteFileAtomic(path, "new\n"));
    EXPECT_EQ(ReadBytes(path), "new\n");
    EXPECT_EQ(ModeOf(path), 0604u);
    EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{"list.md5"});
}

TEST_F(AtomicFileTest, AnEmptyFileIsWritten) {
    const std::string path = folder.Write("list.md5", "old\n");
    EXPECT_NO_THROW(WriteFileAtomic(path, ""));
    EXPECT_EQ(ReadBytes(path), "");
}

// The link stays a link, and the file at the end of the chain gets the bytes, wherever it is.
TEST_F(AtomicFileTest, ThroughSymbolicLinksTheFileTheyNameIsReplaced) {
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
        EXPECT_NO_THROW(WriteFileAtomic(first, "new\n"));
        EXPECT_EQ(ReadBytes(here.Path(c.end)), "new\n");
        for (const auto& link : c.links)
            EXPECT_TRUE(IsLink(here.Path(link.first))) << link.first;
        EXPECT_EQ(Names(here.Path("real")).size(), 1u) << "a temporary file was left beside it";
    }
}

// Whatever stops the file from being put in place, what was on disk stays as it was and nothing
// of the attempt remains.
TEST_F(AtomicFileTest, AFileThatCannotBeMadeLeavesEverythingAsItWas) {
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
        try {
            WriteFileAtomic(c.path, "new\n");
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "Cannot create file " + c.path);
        }
        EXPECT_EQ(Names(folder.Path()), (std::vector<std::string>{"a folder.md5", "kept.md5"}));
        EXPECT_TRUE(Names(folder.Path("a folder.md5")).empty());
        EXPECT_EQ(ReadBytes(folder.Path("kept.md5")), "kept\n");
    }
}

} // namespace
