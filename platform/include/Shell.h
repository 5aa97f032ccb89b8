// How ShellExecuteA is carried out here: the desktop's opener (xdg-open) or the named program,
// started with an argument list and never through a shell.
#pragma once

#include "WinDef.h"

#include <functional>
#include <string>
#include <vector>

HINSTANCE ShellExecuteA(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters,
                        LPCSTR lpDirectory, int nShowCmd);

struct TShellCommand {
    std::string Program; // empty: nothing to start
    std::vector<std::string> Arguments;
    std::string WorkingDirectory;
};

// The command ShellExecuteA starts for its arguments:
// - the help viewer "hh.exe" opens its document (the parameters, taken from lpDirectory when
//   relative) with whatever the desktop associates with that kind of file;
// - a link ("mailto:...", "https://...") goes to the opener as a valid URL, so characters a URL
//   may not hold as they are, such as spaces, are percent-encoded;
// - a document, or a program without parameters, goes to the opener (taken from lpDirectory
//   when relative); a program with parameters is started itself, the parameters split into
//   arguments as a command line quotes them.
// A local file goes to the opener as a percent-encoded file:// URL, which is ASCII whatever
// bytes its path holds. A working folder whose name is not UTF-8 cannot be handed on: the
// program then starts in this process's current folder.
// Verbs other than "open" (or none) have no counterpart here and start nothing.
TShellCommand ShellCommandFor(LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters,
                              LPCSTR lpDirectory);

// Tests put a recorder here: when set, ShellExecuteA hands it the command instead of starting
// it, and the command counts as started.
inline std::function<void(const TShellCommand& command)> ShellExecuteSeam;
