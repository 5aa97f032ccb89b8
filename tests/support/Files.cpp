/*
 * Gives tests files and folders to work on: repeatable random contents, whole-file reads and
 * writes, and a temporary folder that removes itself. The file functions use POSIX calls directly
 * and report failure through their results, while TempFolder reports it as a test failure.
 * ScopedRuntimeFolder changes the environment of the whole process for as long as it lives.
 */
#include "Files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// xorshift32: small, fast, and the same on every platform, so a failing case can be replayed.
std::uint32_t Next(std::uint32_t& x) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

// Opens folders a test locked, so that what they hold can go.
int Unlock(const char* path, const struct stat* st, int type, FTW*) {
    // FTW_DNR marks a folder that could not be read. Only the owner's bits are added, so 0500
    // becomes 0700 and the others stay.
    if (type == FTW_D || type == FTW_DNR)
        ::chmod(path, (st->st_mode & 07777) | 0700);
    return 0;
}

// Needs the children-first walk, since a folder can only be removed once empty. Returning 0 keeps
// the walk going even when an entry could not be removed.
int Remove(const char* path, const struct stat*, int, FTW*) {
    ::remove(path);
    return 0;
}

// Single quotes around `path` for the shell, whatever bytes it holds.
std::string ShellQuoted(const std::string& path) {
    // Inside single quotes only the quote itself is special, so it closes the text, adds an
    // escaped quote and reopens: a'b becomes 'a'\''b'.
    std::string quoted = "'";
    for (const char c : path)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

} // namespace

std::string RandomBytes(std::size_t size, std::uint32_t seed) {
    std::uint32_t x = seed * 2654435761u + 1;
    // Xorshift never leaves zero, so a zero state would make every byte zero.
    if (x == 0)
        x = 0x9e3779b9u;
    std::string bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(Next(x) >> 24);
    return bytes;
}

bool WriteBytes(const std::string& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = true;
    // write may take only part of the data: if it takes 4 of 10 bytes, the next round offers the
    // other 6. Empty input skips the loop and leaves an empty file.
    for (std::size_t done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        ok = n > 0;
        done += ok ? static_cast<std::size_t>(n) : 0;
    }
    // close comes first in the condition so that the descriptor is released even after a failed
    // write.
    return ::close(fd) == 0 && ok;
}

std::string ReadBytes(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "<missing>";
    std::string bytes;
    char buffer[65536];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    return bytes;
}

TempFolder::TempFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/korvane-test-XXXXXX";
    // mkdtemp fills in the X's in place. FPath stays empty on failure, which tells the destructor
    // to do nothing.
    if (::mkdtemp(pattern.data()))
        FPath = pattern;
    EXPECT_TRUE(IsValid()) << "no temporary folder in " << pattern;
}

TempFolder::~TempFolder() {
    if (FPath.empty())
        return;
    ::nftw(FPath.c_str(), Unlock, 16, FTW_PHYS);
    ::nftw(FPath.c_str(), Remove, 16, FTW_DEPTH | FTW_PHYS);
}

std::string TempFolder::Write(const std::string& name, std::string_view bytes) const {
    const std::string path = Path(name);
    const std::size_t slash = name.rfind('/');
    if (slash != std::string::npos)
        MakeFolder(name.substr(0, slash));
    EXPECT_TRUE(WriteBytes(path, bytes)) << path;
    return path;
}

std::string TempFolder::MakeFolder(const std::string& name) const {
    const std::string path = Path(name);
    // Makes each level in turn: for "a/b" first "a", then, with no slash left, the whole path.
    // Levels that already exist are accepted.
    for (std::size_t slash = path.find('/', FPath.size() + 1);; slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST)
            ADD_FAILURE() << "cannot make " << folder;
        if (slash == std::string::npos)
            break;
    }
    return path;
}

std::vector<std::string> FindFiles(const std::string& root) {
    // Paths end in a zero byte, so names with line breaks survive, and the C locale gives the same
    // byte order everywhere.
    const std::string command =
        "find " + ShellQuoted(root) + " -type f -print0 2>/dev/null | LC_ALL=C sort -z";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::vector<std::string> paths;
    if (!pipe)
        return paths;
    std::string path;
    // `c` is an int so that the byte 0xff is not taken for the end of input.
    for (int c; (c = std::fgetc(pipe)) != EOF;) {
        if (c == '\0')
            paths.push_back(std::exchange(path, std::string()));
        else
            path += static_cast<char>(c);
    }
    ::pclose(pipe);
    return paths;
}

ScopedRuntimeFolder::ScopedRuntimeFolder(const std::string& folder) {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"))
        FSaved = runtime;
    ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
}

ScopedRuntimeFolder::~ScopedRuntimeFolder() {
    // No saved value means the variable was not set before, so it is removed rather than left
    // empty.
    if (FSaved)
        ::setenv("XDG_RUNTIME_DIR", FSaved->c_str(), 1);
    else
        ::unsetenv("XDG_RUNTIME_DIR");
}
