// The safe writer as the window layer gives it: what os/ reports becomes the Exception texts the
// window shows. The rules themselves are os/'s and tested there (tests/os).
#include "AtomicFile.h"
#include "Files.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The message of what WriteFileAtomic threw; "" when it returned.
std::string Thrown(const std::string& path, const std::string& bytes) {
    try {
        WriteFileAtomic(path, bytes);
    } catch (const Exception& e) {
        return e.Message();
    }
    return "";
}

TEST(AtomicFileTest, EachFailureHasItsText) {
    TempFolder folder;
    const std::string list = folder.Path("list.md5");
    EXPECT_EQ(Thrown(list, "new\n"), "");
    EXPECT_EQ(ReadBytes(list), "new\n");
    const std::string missing = folder.Path("missing/list.md5");
    EXPECT_EQ(Thrown(missing, "new\n"), "Cannot create file " + missing);

    // Under a file-size limit, in a child so that the limit ends with it.
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        const rlimit limit{20, 20};
        const std::string text =
            ::setrlimit(RLIMIT_FSIZE, &limit) == 0 ? Thrown(list, std::string(500, 'n')) : "?";
        const bool written =
            ::write(pipeEnds[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::_exit(written ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    char buffer[256];
    const ssize_t n = ::read(pipeEnds[0], buffer, sizeof buffer);
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0), "Stream write error");
    EXPECT_EQ(ReadBytes(list), "new\n");
}

} // namespace
