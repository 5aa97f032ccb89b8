// The command line as the program reads it, against a working folder of the test's own.
#include "CommandLine.h"
#include "Files.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Action = TCommandLine::TAction;

// GoogleTest makes a new fixture for every test, so SetUp fills the folder anew each time. The
// option-like names in it let the tests tell a known option, an unknown one and an existing file
// apart: -x is taken as a name because it is there, while -v, which is not, is refused.
class CommandLineTest : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here ends SetUp, and GoogleTest then skips the test body, so no test
        // runs without its folder.
        ASSERT_TRUE(FTemp.IsValid());
        FFolder = FTemp.Path();
        // Names that look like options but are files, and one that names a dangling link.
        for (const char* name : {"-x", "--help", "-"})
            std::fclose(std::fopen((FFolder + "/" + name).c_str(), "w"));
        // The link exists but its target is not created. One test expects -dangling to count as an
        // existing name, and another expects the warning that it cannot be found.
        fs::create_symlink(FFolder + "/gone", FFolder + "/-dangling");
    }
    // Joins plainly and resolves nothing, so an expected path keeps its ./ and .. parts:
    // In("sub/../c") ends in /sub/../c, just as the parser is expected to leave it.
    std::string In(const std::string& name) const { return FFolder + "/" + name; }

    TempFolder FTemp;
    std::string FFolder;
};

// The file --help exists in the folder, yet the row with --help alone expects the Help action: a
// known option wins over a file of the same name, which is reached after "--".
TEST_F(CommandLineTest, ArgumentsGiveTheFilesOrTheAnswer) {
    const std::string name300(300, 'n');
    // The slash and 299 letters make 300 bytes, as long as name300. Both names are beyond the 255
    // bytes that common Linux file systems allow for one name, and the parser must still pass them
    // on uncut.
    const std::string absolute300 = "/" + std::string(299, 'a');
    const struct {
        const char* what;
        std::vector<std::string> args;
        Action action;
        std::vector<std::string> files;
    } cases[] = {
        {"none", {}, Action::Run, {}},
        {"files in their order, relative ones in the working folder",
         {"/data/b.iso", "a.iso", "sub/../c", "./d"},
         Action::Run,
         {"/data/b.iso", In("a.iso"), In("sub/../c"), In("./d")}},
        {"the same file twice", {"a", "a"}, Action::Run, {In("a"), In("a")}},
        {"names that are not UTF-8",
         {"\xff\xfe caf\xe9.bin", "/\xc3\x28/x"},
         Action::Run,
         {In("\xff\xfe caf\xe9.bin"), "/\xc3\x28/x"}},
        {"names of 300 bytes", {name300, absolute300}, Action::Run, {In(name300), absolute300}},
        {"\"--\" alone", {"--"}, Action::Run, {}},
        {"everything after \"--\" is a name",
         {"a", "--", "-y", "--help", "--version", "--"},
         Action::Run,
         {In("a"), In("-y"), In("--help"), In("--version"), In("--")}},
        {"an option that names an existing file",
         {"-x", "-", "-dangling"},
         Action::Run,
         {In("-x"), In("-"), In("-dangling")}},
        {"--help", {"--help"}, Action::Help, {}},
        {"--help after names", {"a", "--help"}, Action::Help, {}},
        {"--help before an unknown option", {"--help", "--bogus"}, Action::Help, {}},
        {"--version", {"--version"}, Action::Version, {}},
        {"the first of --version and --help", {"--version", "--help"}, Action::Version, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TCommandLine line = ParseCommandLine(c.args, FFolder);
        EXPECT_EQ(line.Action, c.action);
        EXPECT_EQ(line.Files, c.files);
        EXPECT_EQ(line.Message, "");
    }
}

// A name that finds nothing is still a file of the list (its row says it was not read), and
// standard error says why, one line each, with the name as it was given.
TEST_F(CommandLineTest, FilesThatCannotBeFoundAreNamedOnStandardError) {
    // Here files is only the count of names, found or not. The third row passes five arguments, of
    // which "--" is no name, so four files are expected with three warnings, -x being the one that
    // exists.
    const struct {
        const char* what;
        std::vector<std::string> args;
        size_t files;
        std::vector<std::string> warnings;
    } cases[] = {
        {"files that are there", {"-x", FFolder, "/"}, 3, {}},
        {"a missing file", {"missing.iso"}, 1, {"korvane: missing.iso: No such file or directory"}},
        {"missing among found, each as given",
         {"-x", "missing.iso", "/no/such/b.iso", "--", "-dangling"},
         4,
         {"korvane: missing.iso: No such file or directory",
          "korvane: /no/such/b.iso: No such file or directory",
          "korvane: -dangling: No such file or directory"}},
        {"a path through a file", {"--", "-x/y"}, 1, {"korvane: -x/y: Not a directory"}},
        {"a name with a newline", {"a\nb"}, 1, {"korvane: a\\x0ab: No such file or directory"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TCommandLine line = ParseCommandLine(c.args, FFolder);
        EXPECT_EQ(line.Action, Action::Run);
        EXPECT_EQ(line.Files.size(), c.files);
        // Comparing whole vectors also fixes the order of the warnings. A newline in a name must
        // come out as the four characters \x0a, which keeps its warning on one line.
        EXPECT_EQ(line.Warnings, c.warnings);
    }
}

// Arguments are judged from left to right, and the first that decides settles the answer: -v
// before --help is refused here, while --help before --bogus gives Help in the first test.
TEST_F(CommandLineTest, WhatCannotBeAFileIsRefusedWithOneLine) {
    const struct {
        const char* what;
        std::vector<std::string> args;
        // Empty only in the last row, where /a needs no folder but b does, so the whole line is
        // refused on account of b.
        std::optional<std::string> folder;
        std::string message;
    } cases[] = {
        {"an unknown option",
         {"--bogus"},
         FFolder,
         "korvane: unknown option '--bogus'; try 'korvane --help'"},
        {"an unknown short option after names",
         {"a", "-v"},
         FFolder,
         "korvane: unknown option '-v'; try 'korvane --help'"},
        {"an unknown option before --help",
         {"-v", "--help"},
         FFolder,
         "korvane: unknown option '-v'; try 'korvane --help'"},
        {"an option with a newline and a tab",
         {"-a\nb\tc"},
         FFolder,
         "korvane: unknown option '-a\\x0ab\\x09c'; try 'korvane --help'"},
        {"an empty argument", {"a", ""}, FFolder, "korvane: an empty argument names no file"},
        {"an empty argument after \"--\"",
         {"--", ""},
         FFolder,
         "korvane: an empty argument names no file"},
        {"a relative name with no working folder",
         {"/a", "b"},
         std::nullopt,
         "korvane: the working folder is not known, so 'b' cannot be found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TCommandLine line = ParseCommandLine(c.args, c.folder);
        EXPECT_EQ(line.Action, Action::Refuse);
        EXPECT_EQ(line.Message, c.message);
        EXPECT_EQ(line.Message.find('\n'), std::string::npos);
        // A refusal hands over no names at all, not even those that came before the bad argument,
        // as a does in the row with a and -v.
        EXPECT_TRUE(line.Files.empty());
    }
}

// --check (or -c) anywhere before "--" makes every name a list; a file named so is reached
// after "--" or by a path.
TEST_F(CommandLineTest, CheckMakesEveryNameAList) {
    const struct {
        const char* what;
        std::vector<std::string> args;
        bool check;
        std::vector<std::string> files;
    } cases[] = {
        {"no option", {"a.md5"}, false, {In("a.md5")}},
        {"--check first", {"--check", "a.md5", "/l/b.md5"}, true, {In("a.md5"), "/l/b.md5"}},
        {"-c after the lists", {"a.md5", "b.md5", "-c"}, true, {In("a.md5"), In("b.md5")}},
        {"given twice", {"-c", "a.md5", "--check"}, true, {In("a.md5")}},
        {"after \"--\" a name", {"a.md5", "--", "-c"}, false, {In("a.md5"), In("-c")}},
        {"before \"--\" still the option", {"-c", "--", "-c"}, true, {In("-c")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TCommandLine line = ParseCommandLine(c.args, FFolder);
        EXPECT_EQ(line.Action, Action::Run);
        // The two -c in the last row differ by their place: the one before "--" sets Check, the
        // one after it is a list named -c in the folder.
        EXPECT_EQ(line.Check, c.check);
        EXPECT_EQ(line.Files, c.files);
    }
    // --help needs no list beside --check, although --check alone is refused just below.
    EXPECT_EQ(ParseCommandLine({"--check", "--help"}, FFolder).Action, Action::Help);
    // The first element spells out its type so that the braced pair after it can become a vector
    // too. "--" is no name, so -c followed by it still lacks a list.
    for (const auto& args : {std::vector<std::string>{"--check"}, {"-c", "--"}}) {
        const TCommandLine line = ParseCommandLine(args, FFolder);
        EXPECT_EQ(line.Action, Action::Refuse);
        EXPECT_EQ(line.Message, "korvane: --check needs a list to check; try 'korvane --help'");
    }
}

// --recursive (or -r) anywhere before "--" makes every name a folder to walk; it needs one, and
// a list cannot be checked and walked at once.
TEST_F(CommandLineTest, RecursiveMakesEveryNameAFolder) {
    const struct {
        const char* what;
        std::vector<std::string> args;
        bool recursive;
        std::vector<std::string> files;
    } cases[] = {
        {"no option", {"d"}, false, {In("d")}},
        {"-r first", {"-r", "d", "/e"}, true, {In("d"), "/e"}},
        {"--recursive after the folders", {"d", "--recursive"}, true, {In("d")}},
        {"after \"--\" a name", {"d", "--", "-r"}, false, {In("d"), In("-r")}},
        {"before \"--\" still the option", {"-r", "--", "-r"}, true, {In("-r")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TCommandLine line = ParseCommandLine(c.args, FFolder);
        EXPECT_EQ(line.Action, Action::Run);
        EXPECT_EQ(line.Recursive, c.recursive);
        // A walk leaves Check off; asking for both is refused in the second table.
        EXPECT_FALSE(line.Check);
        EXPECT_EQ(line.Files, c.files);
    }
    EXPECT_EQ(ParseCommandLine({"-r", "--help"}, FFolder).Action, Action::Help);
    // The last row names a folder, so its refusal comes from the two options together and not from
    // a missing name.
    const struct {
        std::vector<std::string> args;
        const char* message;
    } refused[] = {
        {{"-r"}, "korvane: --recursive needs a folder; try 'korvane --help'"},
        {{"--recursive", "--"}, "korvane: --recursive needs a folder; try 'korvane --help'"},
        {{"-r", "-c", "d"},
         "korvane: --check and --recursive do not go together; try 'korvane --help'"},
    };
    for (const auto& r : refused) {
        const TCommandLine line = ParseCommandLine(r.args, FFolder);
        EXPECT_EQ(line.Action, Action::Refuse);
        EXPECT_EQ(line.Message, r.message);
    }
}

// Needs no fixture, since the names are only joined and need not exist on disk. The root folder
// already ends in a slash, so / and a must give /a and not //a, while /home/u and a need one put
// between them.
TEST(CommandLineFolders, RelativeNamesJoinTheWorkingFolderWithOneSlash) {
    const struct {
        const char* folder;
        const char* name;
        const char* file;
    } cases[] = {
        {"/", "a", "/a"},
        {"/home/u", "a", "/home/u/a"},
        {"/home/u", "../v/a", "/home/u/../v/a"},
    };
    for (const auto& c : cases) {
        const TCommandLine line = ParseCommandLine({c.name}, std::string(c.folder));
        EXPECT_EQ(line.Files, std::vector<std::string>{c.file}) << c.folder;
    }
    // Absolute names need no working folder.
    EXPECT_EQ(ParseCommandLine({"/a"}, std::nullopt).Files, std::vector<std::string>{"/a"});
}

// --digest names the algorithm of new rows, by its name or after "=", case ignored, the last one
// counting; any other name, or none, is refused before anything starts.
TEST_F(CommandLineTest, DigestNamesTheAlgorithmOfNewRows) {
    using digestcore::Algorithm;
    // A digest of nullopt means that the option was not given. The row with --digest blake2b alone
    // expects Run with no files: unlike --check and --recursive, this option does not need a name
    // beside it.
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::optional<Algorithm> digest;
        std::vector<std::string> files;
    } cases[] = {
        {"none", {"a"}, std::nullopt, {In("a")}},
        {"md5", {"--digest", "md5", "a"}, Algorithm::Md5, {In("a")}},
        {"sha1 after the names", {"a", "--digest", "sha1"}, Algorithm::Sha1, {In("a")}},
        {"upper case", {"--digest", "SHA256", "a"}, Algorithm::Sha256, {In("a")}},
        {"mixed case after =", {"--digest=Sha512", "a"}, Algorithm::Sha512, {In("a")}},
        {"blake2b with no names", {"--digest", "blake2b"}, Algorithm::Blake2b, {}},
        {"the last one counts", {"--digest", "md5", "--digest=blake2b"}, Algorithm::Blake2b, {}},
        {"with a walk", {"-r", "--digest", "sha1", "d"}, Algorithm::Sha1, {In("d")}},
        {"a name after \"--\"", {"--", "--digest=md5"}, std::nullopt, {In("--digest=md5")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TCommandLine line = ParseCommandLine(c.args, FFolder);
        // Printing Message shows why a row was refused when it should have run.
        EXPECT_EQ(line.Action, Action::Run) << line.Message;
        EXPECT_EQ(line.Digest, c.digest);
        EXPECT_EQ(line.Files, c.files);
    }
    const std::string known = "md5, sha1, sha256, sha512 or blake2b; try 'korvane --help'";
    // The last row shows where the rule that the last one counts ends: x is refused although a
    // valid md5 follows. An empty name after = gets the unknown-algorithm message, while --digest
    // with nothing after it gets a message of its own.
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::string message;
    } refused[] = {
        {"an unknown name",
         {"--digest", "sha3", "a"},
         "korvane: unknown algorithm 'sha3' for --digest; it takes " + known},
        {"a name it does not offer",
         {"--digest=sha384", "a"},
         "korvane: unknown algorithm 'sha384' for --digest; it takes " + known},
        {"an empty name",
         {"--digest="},
         "korvane: unknown algorithm '' for --digest; it takes " + known},
        {"no name", {"a", "--digest"}, "korvane: --digest needs an algorithm, " + known},
        {"an unknown name, then a known one",
         {"--digest", "x", "--digest", "md5"},
         "korvane: unknown algorithm 'x' for --digest; it takes " + known},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        const TCommandLine line = ParseCommandLine(c.args, FFolder);
        EXPECT_EQ(line.Action, Action::Refuse);
        EXPECT_EQ(line.Message, c.message);
    }
    // Each name comes back as it travels to a running copy.
    for (const char* name : {"md5", "sha1", "sha256", "sha512", "blake2b"})
        EXPECT_EQ(DigestName(DigestNamed(name).value()), name);
    // Algorithm::Sha224 exists but is not among the names the option takes, so an empty string is
    // expected for it.
    EXPECT_EQ(DigestName(Algorithm::Sha224), "");
}

} // namespace
