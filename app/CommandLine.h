// What the command line asks for. Names stay the bytes argv gave them: a name that is not
// valid UTF-8 must reach open() unchanged.
#pragma once

#include "Hasher.h"

#include <optional>
#include <string>
#include <vector>

struct TCommandLine {
    enum class TAction { Run, Help, Version, Refuse };
    TAction Action = TAction::Run;
    // For Run: the files named, in the order given, each made absolute.
    std::vector<std::string> Files;
    // For Run: the files are digest lists to check ("--check" or "-c"), not files to digest.
    bool Check = false;
    // For Run: every regular file below each name is digested, a batch per name ("-r" or
    // "--recursive").
    bool Recursive = false;
    // For Run: the algorithm new rows are digested in ("--digest ALGORITHM"); nullopt leaves
    // the window's own, MD5 at a first start.
    std::optional<digestcore::Algorithm> Digest;
    // For Refuse: the line to print on standard error, without its newline.
    std::string Message;
    // For Run: a line for standard error, without its newline, for each file that cannot be
    // found ("korvane: missing.iso: No such file or directory"); the file stays in Files, and
    // its row says the rest as a drop of it would.
    std::vector<std::string> Warnings;
};

// Reads the arguments that follow the program's name. Relative names are taken in
// `workingFolder`, which is nullopt when the process cannot tell its working folder.
// "--help" and "--version" win where they stand; "--check" or "-c" before "--", anywhere,
// makes every name a list to check, and needs one; "--recursive" or "-r" likewise makes every
// name a folder to digest whole, needs one, and does not go with "--check"; "--digest NAME" (or
// "--digest=NAME") needs a name DigestNamed knows, the last one given counting; an argument that
// starts with "-" and names nothing in the working folder is refused; after "--" every argument is
// a name.
TCommandLine ParseCommandLine(const std::vector<std::string>& args,
                              const std::optional<std::string>& workingFolder);

// The algorithm "--digest" names: "md5", "sha1", "sha256", "sha512" or "blake2b", case ignored.
std::optional<digestcore::Algorithm> DigestNamed(const std::string& name);
// The name "--digest" gives `algorithm` in lower case, as a later start hands it to the running
// copy; empty for one it does not offer.
std::string DigestName(digestcore::Algorithm algorithm);

// What "--help" prints.
std::string UsageText();
// What "--version" prints: "korvane " and the version, one line.
std::string VersionText();
