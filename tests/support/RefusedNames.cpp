/*
 * Builds, once on first use, a table pairing a description with a function that gives one kind of
 * name, mostly inside the caller's folder. The functions that touch the file system pass their
 * outcome through Made, which records a test failure yet still hands the path back; the other
 * entries only return a path.
 */
#include "RefusedNames.h"

#include "Files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

std::string Made(bool made, const std::string& path) {
    EXPECT_TRUE(made) << "could not make " << path;
    return path;
}

std::string Removed(const std::string& dir) {
    const std::string path = dir + "/removed";
    EXPECT_TRUE(WriteBytes(path, "gone before it is read"));
    return Made(::unlink(path.c_str()) == 0, path);
}

std::string FifoWithoutWriter(const std::string& dir) {
    const std::string path = dir + "/fifo";
    return Made(::mkfifo(path.c_str(), 0600) == 0, path);
}

std::string BoundSocket(const std::string& dir) {
    const std::string path = dir + "/socket";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Binding creates the name in the file system, and it stays there after the descriptor is
    // closed.
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return Made(bound, path);
}

std::string LinkTo(const std::string& dir, const char* name, const char* target) {
    const std::string path = dir + "/" + name;
    // symlink does not look at its target, so a link to a path that does not exist is made as
    // well.
    return Made(::symlink(target, path.c_str()) == 0, path);
}

} // namespace

const std::vector<RefusedName>& RefusedNames() {
    static const std::vector<RefusedName> names = {
        {"a folder", [](const std::string& dir) { return dir; }},
        {"a missing file", [](const std::string& dir) { return dir + "/missing"; }},
        {"a file removed before the call", Removed},
        {"a FIFO with no writer", FifoWithoutWriter},
        {"a bound socket", BoundSocket},
        {"a character device", [](const std::string&) { return std::string("/dev/null"); }},
        {"a symbolic link to /dev/zero",
         [](const std::string& dir) { return LinkTo(dir, "zero", "/dev/zero"); }},
        {"a dangling symbolic link",
         [](const std::string& dir) { return LinkTo(dir, "dangling", "/nonexistent/korvane"); }},
    };
    return names;
}
