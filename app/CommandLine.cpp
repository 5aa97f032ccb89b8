/*
 * Turns the program's arguments into one TCommandLine that says what to do, and holds the help and
 * version texts. ParseCommandLine walks the arguments once, left to right, filling a Run result;
 * help, version and refusals return at once with a fresh result that drops what was gathered.
 * Rules that need the whole line, such as --check against --recursive, are tested after the walk.
 * Named files are looked up but not opened, and printing is left to the caller.
 */
#include "CommandLine.h"

#include "Version.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <utility>

namespace {

const char* const Program = "korvane";

using digestcore::Algorithm;

// Names must be lower case, since DigestNamed lowers its input before comparing. The count must
// match the entries: a spare one would hold a null name. Messages list the names in this order.
constexpr std::array<std::pair<const char*, Algorithm>, 5> DigestNames{{
    {"md5", Algorithm::Md5},
    {"sha1", Algorithm::Sha1},
    {"sha256", Algorithm::Sha256},
    {"sha512", Algorithm::Sha512},
    {"blake2b", Algorithm::Blake2b},
}};

// "md5, sha1, sha256, sha512 or blake2b".
std::string DigestNamesText() {
    std::string text;
    // The separator goes before each name: none at index 0, a comma at 1 to 3, " or " at 4.
    for (std::size_t i = 0; i < DigestNames.size(); ++i)
        text += std::string(i == 0                        ? ""
                            : i + 1 == DigestNames.size() ? " or "
                                                          : ", ") +
                DigestNames[i].first;
    return text;
}

// The argument as part of one line of a message: control bytes, a newline among them, are
// written as \xNN; other bytes pass unchanged.
std::string Escaped(const std::string& arg) {
    std::string out;
    for (const char c : arg) {
        // Where char is signed, a UTF-8 byte such as 0xC3 would be negative, pass the test for
        // below 0x20 and be escaped.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

std::string Quoted(const std::string& arg) {
    return "'" + Escaped(arg) + "'";
}

TCommandLine Refused(const std::string& why) {
    TCommandLine line;
    line.Action = TCommandLine::TAction::Refuse;
    line.Message = std::string(Program) + ": " + why;
    return line;
}

TCommandLine Only(TCommandLine::TAction action) {
    TCommandLine line;
    line.Action = action;
    return line;
}

// The name made absolute by putting the folder in front; nothing else is touched, so the
// name keeps its own bytes, "." and ".." included.
std::string InFolder(const std::string& folder, const std::string& name) {
    // Needs a folder that is not empty, which the caller has checked. Folder "/" and name "a" give
    // "/a", not "//a".
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool Exists(const std::string& path) {
    struct stat st {};
    // lstat does not follow links, so a dangling link counts as existing; Missing, which follows
    // them, then reports it.
    return ::lstat(path.c_str(), &st) == 0;
}

// Why the file cannot be found, as the system words it, or nothing when it is there. Only its
// name is looked up: opening it is the digest's business (a pipe would wait for a writer).
std::optional<std::string> Missing(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0)
        return std::nullopt;
    // Copied at once, as a later strerror call may overwrite its buffer.
    return std::string(std::strerror(errno));
}

constexpr std::string_view DigestOption = "--digest";

} // namespace

std::optional<Algorithm> DigestNamed(const std::string& name) {
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) {
        // tolower needs a value in unsigned char's range. Bytes from 0x80 up stay as they are,
        // whatever the locale.
        return static_cast<char>(c < 0x80 ? std::tolower(c) : c);
    });
    for (const auto& [known, algorithm] : DigestNames)
        if (lower == known)
            return algorithm;
    return std::nullopt;
}

std::string DigestName(Algorithm algorithm) {
    for (const auto& [name, known] : DigestNames)
        if (known == algorithm)
            return name;
    return std::string();
}

TCommandLine ParseCommandLine(const std::vector<std::string>& args,
                              const std::optional<std::string>& workingFolder) {
    TCommandLine line;
    bool namesOnly = false;
    // "--digest" seen: the next argument is the algorithm's name.
    bool digestNext = false;
    for (const std::string& arg : args) {
        // A pending --digest takes the next argument whatever it looks like, so "--digest --help"
        // is refused as an unknown algorithm.
        if (digestNext || (!namesOnly && arg.starts_with(std::string(DigestOption) + "="))) {
            // Skips the 8 bytes of the option and the equals sign: "--digest=sha1" gives "sha1".
            // "--digest=" gives an empty name, which is refused.
            const std::string name = digestNext ? arg : arg.substr(DigestOption.size() + 1);
            digestNext = false;
            // A later --digest overwrites this, but an unknown name is refused even when a good
            // one follows.
            line.Digest = DigestNamed(name);
            if (!line.Digest)
                return Refused("unknown algorithm " + Quoted(name) + " for --digest; it takes " +
                               DigestNamesText() + "; try '" + Program + " --help'");
            continue;
        }
        if (!namesOnly && arg == DigestOption) {
            digestNext = true;
            continue;
        }
        // Returning here skips the checks after the loop, so "--check --help" prints help, while a
        // refusal earlier on the line still wins.
        if (!namesOnly && arg == "--help")
            return Only(TCommandLine::TAction::Help);
        if (!namesOnly && arg == "--version")
            return Only(TCommandLine::TAction::Version);
        // Only the first "--" is dropped; a second one is a file name.
        if (!namesOnly && arg == "--") {
            namesOnly = true;
            continue;
        }
        if (!namesOnly && (arg == "--check" || arg == "-c")) {
            line.Check = true;
            continue;
        }
        if (!namesOnly && (arg == "--recursive" || arg == "-r")) {
            line.Recursive = true;
            continue;
        }
        // Holds after "--" too, and must precede the front() calls below, which need at least one
        // byte.
        if (arg.empty())
            return Refused("an empty argument names no file");
        std::string name = arg;
        if (name.front() != '/') {
            // Asked only for relative names, so absolute ones work without a working folder. A
            // folder lacking a leading slash would not make the name absolute.
            if (!workingFolder || workingFolder->empty() || workingFolder->front() != '/')
                return Refused("the working folder is not known, so " + Quoted(arg) +
                               " cannot be found");
            name = InFolder(*workingFolder, arg);
        }
        // Known options were matched above, so a file called "-c" has to be given as "./-c" or
        // after "--". Past "--" a missing name only earns a warning.
        if (!namesOnly && arg.front() == '-' && !Exists(name))
            return Refused("unknown option " + Quoted(arg) + "; try '" + Program + " --help'");
        if (const auto why = Missing(name))
            line.Warnings.push_back(std::string(Program) + ": " + Escaped(arg) + ": " + *why);
        line.Files.push_back(std::move(name));
    }
    if (digestNext)
        return Refused("--digest needs an algorithm, " + DigestNamesText() + "; try '" +
                       std::string(Program) + " --help'");
    // Tested before the empty-list checks, so "-c -r" with no names reports the conflict.
    if (line.Check && line.Recursive)
        return Refused("--check and --recursive do not go together; try '" + std::string(Program) +
                       " --help'");
    // A line with neither mode may name no files and still runs.
    if (line.Recursive && line.Files.empty())
        return Refused("--recursive needs a folder; try '" + std::string(Program) + " --help'");
    if (line.Check && line.Files.empty())
        return Refused("--check needs a list to check; try '" + std::string(Program) + " --help'");
    return line;
}

std::string UsageText() {
    // The program and algorithm names are spelled out here, so a change to Program or DigestNames
    // has to be repeated in this text.
    return "Usage: korvane [--digest ALGORITHM] [--] [FILE]...\n"
           "  or:  korvane [--digest ALGORITHM] --recursive [--] FOLDER...\n"
           "  or:  korvane --check [--] LIST...\n"
           "Shows the digest of each FILE in a checklist window, MD5 unless --digest names\n"
           "another. When a copy started from the same program file already runs for this user,\n"
           "the FILEs go to its list instead.\n"
           "With --check, reads each LIST of digests (as md5sum, sha256sum and their kin write\n"
           "them, or tagged as SHA256 (name) = digest), checks every file it names in its line's\n"
           "algorithm, relative names in the LIST's own folder, and marks each row Passed, Failed\n"
           "or Unread.\n"
           "With --recursive, digests every regular file below each FOLDER, hidden ones too,\n"
           "in byte order of the path, a batch per FOLDER; symbolic links are not followed.\n"
           "A list saved in a FOLDER names its files relative to it, so md5sum -c checks it "
           "there.\n"
           "\n"
           "  -c, --check      the names are digest lists to check\n"
           "  -r, --recursive  the names are folders whose every file is digested\n"
           "  --digest ALGORITHM\n"
           "                   digest new rows in ALGORITHM: md5, sha1, sha256, sha512 or\n"
           "                   blake2b (case ignored), as the menu's Digest With does; a copy\n"
           "                   already running takes it with the FILEs. Not kept between runs.\n"
           "  --help           print this help and exit\n"
           "  --version        print the version and exit\n"
           "  --               take every later argument as a name, also one that starts with -\n";
}

// Ends its own line, unlike Message and Warnings, because the caller writes this text unchanged.
std::string VersionText() {
    return std::string(Program) + " " + KORVANE_VERSION + "\n";
}
