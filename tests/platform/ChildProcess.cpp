/*
 * Spawns a program with its stdin and stdout on pipes and lets a test talk to it line by line. The
 * constructor leaves the pid and the parent's two pipe ends in the object; sending, reading,
 * signalling and waiting all work on these. Output is gathered in a buffer that outlives each
 * read, so lines arriving together are handed out one call at a time. Once the exit is collected
 * the pid is forgotten, and later signals and the destructor's kill do nothing.
 */
#include "ChildProcess.h"

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

// The pointers lead into `strings`, which must stay alive and unchanged while they are used. The
// closing null marks the end for posix_spawn.
std::vector<char*> CArray(const std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (const auto& s : strings)
        result.push_back(const_cast<char*>(s.c_str()));
    result.push_back(nullptr);
    return result;
}

} // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::vector<std::string>& env) {
    // A child whose reader has gone must fail the test, not kill it with SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    int toChild[2];
    int fromChild[2];
    // Close-on-exec keeps the parent's ends out of the child; holding the write end of its own
    // stdin, it would never see end of input. The dup2 copies below lose the flag and survive.
    if (::pipe2(toChild, O_CLOEXEC) != 0)
        return;
    if (::pipe2(fromChild, O_CLOEXEC) != 0) {
        ::close(toChild[0]);
        ::close(toChild[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
    auto args = CArray(argv);
    auto vars = CArray(env);
    pid_t pid = -1;
    // On failure FPid stays -1, which is what Started() reports.
    if (::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), vars.data()) == 0)
        FPid = pid;
    posix_spawn_file_actions_destroy(&actions);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    FIn = toChild[1];
    FOut = fromChild[0];
}

ChildProcess::~ChildProcess() {
    // SIGKILL cannot be caught or ignored, so the blocking wait after it ends.
    if (FPid > 0) {
        ::kill(FPid, SIGKILL);
        ::waitpid(FPid, nullptr, 0);
    }
    CloseInput();
    if (FOut >= 0)
        ::close(FOut);
}

std::string ChildProcess::ReadLine() {
    // One deadline covers the whole call, so output trickling in without a newline cannot extend
    // it.
    const auto deadline = std::chrono::steady_clock::now() + Patience;
    for (;;) {
        // After a read of "a\nb\n" this returns "a" and keeps "b\n" for the next call, which then
        // needs no read.
        if (const auto newline = FPending.find('\n'); newline != std::string::npos) {
            std::string line = FPending.substr(0, newline);
            FPending.erase(0, newline + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd pfd{FOut, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&pfd, 1, static_cast<int>(left.count())) <= 0)
            return "<timeout>";
        char buffer[256];
        const ssize_t n = ::read(FOut, buffer, sizeof buffer);
        if (n <= 0)
            return "<eof>";
        FPending.append(buffer, static_cast<std::size_t>(n));
    }
}

void ChildProcess::Send(const std::string& text) {
    if (FIn >= 0 && ::write(FIn, text.data(), text.size()) < 0)
        CloseInput();
}

void ChildProcess::CloseInput() {
    if (FIn >= 0)
        ::close(FIn);
    FIn = -1;
}

void ChildProcess::Signal(int sig) {
    if (FPid > 0)
        ::kill(FPid, sig);
}

int ChildProcess::Wait() {
    if (FPid <= 0)
        return -1;
    const auto deadline = std::chrono::steady_clock::now() + Patience;
    int status = 0;
    for (;;) {
        // WNOHANG returns at once while the child runs, which lets the loop check its deadline.
        const pid_t done = ::waitpid(FPid, &status, WNOHANG);
        if (done == FPid)
            break;
        if (done < 0 || std::chrono::steady_clock::now() > deadline)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The system may give a collected pid to another process, so it must not be signalled again.
    FPid = -1;
    // A child ended by SIGKILL, signal 9, gives 137.
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

std::vector<std::string> EnvironmentWith(const std::vector<std::string>& drop,
                                         const std::vector<std::string>& extra) {
    std::vector<std::string> result;
    for (char** var = environ; *var != nullptr; ++var) {
        const std::string entry = *var;
        // Whole names are compared: dropping "PATH" removes "PATH=/bin" but keeps "PATHS=x".
        const std::string name = entry.substr(0, entry.find('='));
        bool dropped = false;
        for (const auto& d : drop)
            dropped = dropped || d == name;
        if (!dropped)
            result.push_back(entry);
    }
    result.insert(result.end(), extra.begin(), extra.end());
    return result;
}
