// The single-instance lock within one process: a second descriptor on the same lock file sees it
// held until it is given back, and the file's name is fixed across builds.
#include "Lock.h"
#include "Files.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

namespace {

using os::LockState;

// Points the user's own folder at a fresh private folder for the life of the fixture.
class LockTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.IsValid()); }
    TempFolder folder;
    ScopedRuntimeFolder runtime{folder.Path()};
};

TEST_F(LockTest, IsHeldByOneDescriptorUntilGivenBack) {
    os::TLock first = os::TakeLock("/opt/korvane");
    ASSERT_EQ(first.State, LockState::Held) << first.Error;
    struct stat st {};
    const std::string file = folder.Path(os::LockFileName("/opt/korvane"));
    ASSERT_EQ(::lstat(file.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    const os::TLock second = os::TakeLock("/opt/korvane");
    EXPECT_EQ(second.State, LockState::HeldElsewhere);
    EXPECT_TRUE(second.File.Valid());
    EXPECT_EQ(os::TakeLock("/opt/other").State, LockState::Held) << "another name, another lock";

    EXPECT_EQ(os::ReleaseLock(first.File.Get()), 0);
    EXPECT_EQ(os::TakeLock("/opt/korvane").State, LockState::Held);
}

// Whatever else stands under the lock file's name is refused, not used, and left as it is.
TEST_F(LockTest, AnythingButARegularFileUnderTheNameIsRefused) {
    const std::string file = folder.Path(os::LockFileName("/opt/korvane"));
    const std::string target = folder.Write("target", "kept");
    const struct {
        const char* what;
        bool (*make)(const std::string& at, const std::string& target);
    } cases[] = {
        {"a link to a file",
         [](const std::string& at, const std::string& to) {
             return ::symlink(to.c_str(), at.c_str()) == 0;
         }},
        {"a folder",
         [](const std::string& at, const std::string&) { return ::mkdir(at.c_str(), 0700) == 0; }},
        {"a FIFO",
         [](const std::string& at, const std::string&) { return ::mkfifo(at.c_str(), 0600) == 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.make(file, target));
        const os::TLock lock = os::TakeLock("/opt/korvane");
        EXPECT_EQ(lock.State, LockState::Failed);
        EXPECT_NE(lock.Error, 0);
        EXPECT_FALSE(lock.File.Valid());
        EXPECT_EQ(ReadBytes(target), "kept");
        ASSERT_EQ(::remove(file.c_str()), 0);
    }
}

// The file name must not change between builds, or a new build would not see an older copy's
// lock; FNV-1a's published values, and one byte above 0x7f, which a signed char would spoil.
TEST(LockFileNameTest, IsTheFnv1aHashOfTheBytesInHex) {
    const struct {
        std::string name;
        const char* file;
    } cases[] = {
        {"", "korvane-cbf29ce484222325.lock"},
        {"a", "korvane-af63dc4c8601ec8c.lock"},
        {"foobar", "korvane-85944171f73967e8.lock"},
        {"\xff", "korvane-af64724c8602eb6e.lock"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(os::LockFileName(c.name), c.file) << c.name;
}

} // namespace
