// Process entry: the command line, one copy per executable file, the two windows, the
// message loop.
#include "About_Unit1.h"
#include "Activation.h"
#include "CheckLists.h"
#include "CommandLine.h"
#include "FrmMain_Unit1.h"
#include "HandOver.h"
#include "Windows.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const char* const AlreadyRunningText = "Korvane 已经在运行中";
const char* const AlreadyRunningCaption = "注意";

// The exit code of a later start whose names did not all reach the running copy.
constexpr int NotPassedOnExit = 3;

std::string FilesNotPassedOn(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " file was" : " files were") + " not passed on";
}

const char* Why(THandOverResult result) {
    switch (result) {
    case THandOverResult::Taken:
        break;
    case THandOverResult::CannotTravel:
        return "there are too many bytes of names to pass on";
    case THandOverResult::Unreachable:
        return "it could not be reached";
    case THandOverResult::NoAnswer:
        return "it did not answer in time";
    case THandOverResult::Refused:
        return "it refused them";
    }
    return "";
}

// A later start: its names go to the running copy, all of them or, when that fails, none, and
// the user is told how many were lost, on standard error and in the notice, with an exit code
// that says so. Without names the notice alone says that a copy runs.
int HandOverToRunningCopy(const TCommandLine& line, const std::string& exeName,
                          const std::string& token) {
    if (line.Files.empty()) {
        Application->MessageBox(AlreadyRunningText, AlreadyRunningCaption,
                                MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    const THandOverKind kind = line.Check       ? THandOverKind::Check
                               : line.Recursive ? THandOverKind::Folder
                                                : THandOverKind::Digest;
    const std::string digest = line.Digest ? DigestName(*line.Digest) : std::string();
    const THandOverResult result = HandOver(exeName, kind, line.Files, token, digest);
    if (result == THandOverResult::Taken)
        return 0;
    const std::string lost = FilesNotPassedOn(line.Files.size());
    std::fprintf(stderr, "korvane: %s to the copy already running: %s\n", lost.c_str(),
                 Why(result));
    std::fflush(stderr);
    const std::string text = std::string(AlreadyRunningText) + "\n\n" + lost + ".";
    Application->MessageBox(text.c_str(), AlreadyRunningCaption, MB_OK | MB_ICONWARNING);
    return NotPassedOnExit;
}

int WinMain(const TCommandLine& line, const std::string& token) {
    const std::vector<std::string>& files = line.Files;
    try {
        const std::string exeName = Application->ExeName();
        HANDLE mutex = CreateMutexA(nullptr, TRUE, exeName.c_str());
        const DWORD lockError = GetLastError();
        if (lockError == ERROR_ALREADY_EXISTS) {
            const int code = HandOverToRunningCopy(line, exeName, token);
            ReleaseMutex(mutex);
            std::exit(code);
        }
        // Nowhere safe for the lock: the copy runs, but not silently unguarded. The lock's
        // failures report errno values.
        if (mutex == nullptr)
            std::fprintf(stderr,
                         "korvane: no single-instance lock (%s); this copy runs unguarded\n",
                         std::strerror(static_cast<int>(lockError)));
        Application->Initialize();
        Application->CreateForm(MainForm);
        Application->CreateForm(AboutForm);
        // Only the holder of the lock may replace what stands under the channel's name; a copy
        // running unguarded runs without the channel too.
        // A later start that hands its names over also brings this window forward, with the
        // activation token its launcher gave it.
        // A later start's "--digest" holds for its names and the rows after them, as the
        // menu's choice would.
        if (mutex != nullptr && lockError == ERROR_SUCCESS)
            ListenForHandOver(
                MainForm, exeName,
                [](const std::string& token) { ActivateWindow(MainForm, token); },
                [](const std::string& digest) {
                    if (const auto algorithm = DigestNamed(digest))
                        MainForm->SetDigestAlgorithm(*algorithm);
                });
        if (line.Digest)
            MainForm->SetDigestAlgorithm(*line.Digest);
        // Handled once the loop runs, after the window is shown, as a drop of these files or
        // as a check of these lists, or as a walk of these folders.
        if (line.Check)
            PostCheckLists(MainForm, files);
        else if (line.Recursive)
            PostDigestFolders(MainForm, files);
        else if (!files.empty())
            PostDroppedNames(MainForm, files);
        Application->Run();
    } catch (const Exception& e) {
        Application->ShowException(&e);
    } catch (...) {
        const Exception e("");
        Application->ShowException(&e);
    }
    return 0;
}

std::optional<std::string> WorkingFolder() {
    std::vector<char> buffer(4096);
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size()) != nullptr)
            return std::string(buffer.data());
        if (errno != ERANGE)
            return std::nullopt;
        buffer.resize(buffer.size() * 2);
    }
}

// Written whole or the exit code says it was not, as `korvane --help >/dev/full` should.
int Print(const std::string& text) {
    const bool written = std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0;
    return written ? 0 : 1;
}

} // namespace

// The command line is read before anything needs a display, so --help and --version work
// without one. Qt is given the program's name alone: a file named like one of Qt's own options
// ("-platform", "-stylesheet") is a file, not an instruction to Qt.
int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const TCommandLine line = ParseCommandLine(args, WorkingFolder());
    switch (line.Action) {
    case TCommandLine::TAction::Help:
        return Print(UsageText());
    case TCommandLine::TAction::Version:
        return Print(VersionText());
    case TCommandLine::TAction::Refuse:
        std::fprintf(stderr, "%s\n", line.Message.c_str());
        return 2;
    case TCommandLine::TAction::Run:
        break;
    }
    for (const std::string& warning : line.Warnings)
        std::fprintf(stderr, "%s\n", warning.c_str());
    char name[] = "korvane";
    int qtArgc = 1;
    char* qtArgv[] = {argc > 0 && argv[0] != nullptr ? argv[0] : name, nullptr};
    const std::string token = ActivationToken();
    TApplication application(qtArgc, qtArgv);
    return WinMain(line, token);
}
