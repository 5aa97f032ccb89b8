/*
 * Gets reference digests by running a coreutils tool as a child process and reading the first word
 * it prints. The class streams pieces into one md5sum: Add starts it on demand, Hex closes its
 * input, reads the answer and reaps it, and the destructor reaps a child left running. Digests of
 * files go the same way, with the file as the child's input. Failures come back as message text in
 * place of a digest.
 */
#include "Md5Oracle.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// A digest tool's answer on `fd` ("<hex>  -\n"): the digest; "md5sum failed" when it is not one.
std::string ReadDigest(int fd) {
    std::string line;
    char buffer[128];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        line.append(buffer, static_cast<std::size_t>(n));
    const std::size_t blank = line.find(' ');
    // A blank at 32 or later follows at least the 32 hex digits of an MD5, and longer digests pass
    // too; npos is also above 32, hence the second test.
    return blank >= 32 && blank != std::string::npos ? line.substr(0, blank) : "md5sum failed";
}

int Finish(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal has no exit status, so it gives -1 and counts as a failure like a
    // nonzero status.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs `arguments` (md5sum or another digest tool), its standard input and output on the
// given descriptors.
pid_t Spawn(const std::vector<const char*>& arguments, int input, int output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input >= 0)
        posix_spawn_file_actions_adddup2(&actions, input, 0);
    posix_spawn_file_actions_adddup2(&actions, output, 1);
    std::vector<char*> argv;
    for (const char* argument : arguments)
        argv.push_back(const_cast<char*>(argument));
    argv.push_back(nullptr);
    pid_t child = -1;
    const int error = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? child : -1;
}

} // namespace

Md5Oracle::~Md5Oracle() {
    if (FChild < 0)
        return;
    ::close(FInput);
    ::close(FOutput);
    Finish(FChild);
}

bool Md5Oracle::Start() {
    int in[2], out[2];
    // Close-on-exec keeps the child from inheriting the write end of its own input, which would
    // keep end of input from ever arriving; the copies made by dup2 stay open.
    if (::pipe2(in, O_CLOEXEC) != 0)
        return false;
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        return false;
    }
    FChild = Spawn({"md5sum", "-"}, in[0], out[1]);
    ::close(in[0]);
    ::close(out[1]);
    FInput = in[1];
    FOutput = out[0];
    if (FChild < 0) {
        ::close(FInput);
        ::close(FOutput);
        return false;
    }
    return true;
}

void Md5Oracle::Add(const void* data, std::size_t size) {
    if (FChild < 0 && !FFailed && !Start()) {
        FFailed = true;
        ADD_FAILURE() << "md5sum did not start";
    }
    if (FFailed)
        return;
    // md5sum answers only at the end, so writing never waits for it to be read.
    const auto* bytes = static_cast<const char*>(data);
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = ::write(FInput, bytes + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            FFailed = true;
            ADD_FAILURE() << "md5sum took no more bytes";
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

std::string Md5Oracle::Hex() {
    // With no piece added the tool starts here, so an empty message still gets a digest.
    if (FChild < 0 && !FFailed && !Start())
        FFailed = true;
    if (FFailed)
        return "md5sum failed";
    ::close(FInput);
    // The input is closed by now: md5sum prints only after end of input, so reading first would
    // wait for ever.
    const std::string digest = ReadDigest(FOutput);
    ::close(FOutput);
    const int status = Finish(FChild);
    // Marks the child as reaped, so the destructor neither closes the descriptors again nor waits
    // twice.
    FChild = -1;
    return status == 0 ? digest : "md5sum failed";
}

std::string OracleMd5(const void* data, std::size_t size) {
    Md5Oracle oracle;
    oracle.Add(data, size);
    return oracle.Hex();
}

std::string OracleMd5OfFile(const std::string& path) {
    return OracleDigestOfFile("md5sum", path);
}

// The file goes to the tool as its standard input, so that any name, whatever bytes it holds,
// reaches it unchanged and unquoted.
std::string OracleDigestOfFile(const std::string& tool, const std::string& path) {
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    int out[2];
    if (file < 0 || ::pipe2(out, O_CLOEXEC) != 0) {
        if (file >= 0)
            ::close(file);
        return "md5sum could not read " + path;
    }
    const pid_t child = Spawn({tool.c_str(), "-"}, file, out[1]);
    ::close(file);
    ::close(out[1]);
    if (child < 0) {
        ::close(out[0]);
        return "md5sum did not start";
    }
    const std::string digest = ReadDigest(out[0]);
    ::close(out[0]);
    return Finish(child) == 0 ? digest : "md5sum failed";
}
