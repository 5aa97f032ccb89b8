// A child process with its stdin and stdout on pipes, for tests between real processes.
// Every wait is bounded, and a child still running when the object goes is killed, so a
// fault shows as a failed check rather than a hung test.
#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

class ChildProcess {
public:
    static constexpr std::chrono::seconds Patience{10};

    // Starts argv[0] with exactly the environment `env` ("NAME=value" entries).
    ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return FPid > 0; }
    // One line of output without its newline; "<timeout>" or "<eof>" when none comes.
    std::string ReadLine();
    void Send(const std::string& text);
    void CloseInput();
    void Signal(int sig);
    // The exit code, 128 + the signal number when a signal ended it, -1 when it did not end.
    int Wait();

private:
    pid_t FPid = -1;
    int FIn = -1;
    int FOut = -1;
    std::string FPending;
};

// This process's environment without the named variables, plus `extra`.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& drop,
                                         const std::vector<std::string>& extra);
