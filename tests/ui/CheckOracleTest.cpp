// Every row's outcome against the coreutils checker's verdict for the same line (md5sum -c,
// sha256sum -c and kin, cksum -c for a list of several algorithms), run from the list's folder:
// random names with spaces, backslashes, line ends and bytes that are not UTF-8, the lines in
// the forms that writers use, some files changed and some removed after the list.
//
// Intended differences, not tested here: the checkers count a clear-signed list's armour and
// signature lines as improperly formatted, where they are no lines of the list here; they read
// a dash-escaped line as it stands, where it is unescaped here; OpenSSL's tags, a bare digest
// in NAME.sha256 and a 128-digit line in a list whose name does not tell (read as SHA-512 or
// BLAKE2b, whichever matches) are read here only.
#include "CheckList.h"
#include "CheckSupport.h"
#include "DigestCore.h"

#include <QProcess>
#include <algorithm>
#include <random>
#include <set>
#include <unistd.h>

namespace {

// The checker's verdict for a list of one line, in the list's folder.
std::string Verdict(const std::string& folder, const std::string& line,
                    const QString& tool = "md5sum") {
    if (!WriteBytes(folder + "/one-line.md5", line))
        return "<not written>";
    QProcess p;
    p.setWorkingDirectory(QString::fromStdString(folder));
    p.start(tool, {"-c", "one-line.md5"});
    p.closeWriteChannel();
    if (!p.waitForFinished(30000))
        return "<md5sum did not finish>";
    const QByteArray out = p.readAllStandardOutput().trimmed();
    if (out.endsWith(": OK"))
        return "Passed";
    if (out.endsWith(": FAILED open or read"))
        return "Unread";
    if (out.endsWith(": FAILED"))
        return "Failed";
    return "<" + out.toStdString() + ">";
}

// A name missing from the disk whose backslashes, read as a Windows list's separators, lead to
// another file is checked against that file here, where the checkers report it unread: so no
// name is drawn whose Windows reading is another drawn name (only leading backslashes can do
// that, as no folder is made).
std::string WindowsReading(const std::string& name) {
    const std::size_t first = name.find_first_not_of('\\');
    if (first == 0 || first == std::string::npos || name.find('\\', first) != std::string::npos)
        return {};
    return name.substr(first);
}

std::string RandomName(std::mt19937& random, std::set<std::string>& taken) {
    static const std::string alphabet = "abcXYZ09 .-_*()=\\\n\r\xe9\xff\xc3#;";
    for (;;) {
        std::string name;
        const int length = 1 + static_cast<int>(random() % 10);
        for (int i = 0; i < length; ++i)
            name += alphabet[random() % alphabet.size()];
        // md5sum reads "-" from its standard input.
        if (name == "." || name == ".." || name == "-" || name == "one-line.md5" ||
            taken.contains(name))
            continue;
        const std::string reading = WindowsReading(name);
        if (!reading.empty() && taken.contains(reading))
            continue;
        if (std::any_of(taken.begin(), taken.end(),
                        [&](const std::string& t) { return WindowsReading(t) == name; }))
            continue;
        taken.insert(name);
        return name;
    }
}

bool NeedsEscape(const std::string& name) {
    return name.find_first_of("\\\n\r") != std::string::npos;
}

std::string Escaped(const std::string& name) {
    std::string out;
    for (const char c : name)
        out += c == '\\' ? "\\\\" : c == '\n' ? "\\n" : c == '\r' ? "\\r" : std::string(1, c);
    return out;
}

// The line for `name` in one of three forms: Save's own, md5sum's binary form with LF, and the
// tagged form (with `tag`); escaped as md5sum escapes where the form needs it.
std::string LineFor(int form, const std::string& digest, const std::string& name,
                    const std::string& tag = "MD5") {
    const std::string mark = NeedsEscape(name) ? "\\" : "";
    switch (form) {
    case 0:
        return digestcore::ListLine(digest, "/folder/" + name);
    case 1:
        return mark + digest + " *" + Escaped(name) + "\n";
    default:
        break;
    }
    return mark + tag + " (" + Escaped(name) + ") = " + digest + "\n";
}

TEST_F(CheckTest, EveryOutcomeIsMd5sumsVerdict) {
    const std::uint32_t seed = std::random_device()();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::set<std::string> taken;
    std::vector<std::string> names;
    std::vector<std::string> lines;
    for (int i = 0; i < 45; ++i) {
        const std::string name = RandomName(random, taken);
        const std::string content = RandomBytes(random() % 5000, static_cast<std::uint32_t>(i));
        files.Write(name, content);
        names.push_back(name);
        lines.push_back(LineFor(i % 3, OracleMd5(content), name));
    }
    // After the list was made: some changed (one to the same bytes), some removed.
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i % 5 == 1) {
            files.Write(names[i], "changed " + std::to_string(i));
        } else if (i % 5 == 3) {
            ASSERT_EQ(::unlink(files.Path(names[i]).c_str()), 0);
        }
    }
    std::string list;
    for (const auto& line : lines)
        list += line;
    const std::string listPath = files.Write("checked.md5", list);
    form->CheckList(listPath);
    ASSERT_EQ(form->checkLv->Items()->Count(), static_cast<int>(names.size()));
    const std::vector<CheckedRow> rows = Checked();
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE("line " + std::to_string(i) + ": " + lines[i]);
        EXPECT_EQ(rows[i].outcome, Verdict(files.Path(), lines[i]));
        EXPECT_EQ(rows[i].caption, files.Path(names[i]));
    }
}

struct Tool {
    const char* name; // the coreutils checker
    const char* tag;  // its --tag
};
const Tool Tools[] = {{"md5sum", "MD5"},       {"sha1sum", "SHA1"},     {"sha224sum", "SHA224"},
                      {"sha256sum", "SHA256"}, {"sha384sum", "SHA384"}, {"sha512sum", "SHA512"},
                      {"b2sum", "BLAKE2b"}};

// One list per algorithm and name, and one list of all of them tagged, checked by cksum -c; a
// list clear-signed, with some lines dash-escaped.
TEST_F(CheckTest, EveryOutcomeIsTheCheckersVerdictInEveryAlgorithm) {
    const std::uint32_t seed = std::random_device()();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::set<std::string> taken;
    const struct {
        const char* listName;
        int tool; // into Tools; -1: each line its own, tagged
        bool signedMessage;
    } lists[] = {
        {"SHA1SUMS", 1, false},  {"sha224.txt", 2, false},   {"SHA256SUMS", 3, true},
        {"x.sha384", 4, false},  {"SHA512SUMS", 5, false},   {"b2sums.txt", 6, false},
        {"CHECKSUMS", 6, false}, {"CHECKSUMS.512", 5, true}, {"mixed.txt", -1, false},
    };
    int rowsBefore = 0;
    for (const auto& l : lists) {
        SCOPED_TRACE(l.listName);
        std::vector<std::string> names;
        std::vector<std::string> lines;
        std::vector<const Tool*> tools;
        for (int i = 0; i < 12; ++i) {
            const std::string name = RandomName(random, taken);
            const Tool& tool = Tools[l.tool >= 0 ? l.tool : static_cast<int>(random() % 7)];
            const std::string path =
                files.Write(name, RandomBytes(random() % 5000, static_cast<std::uint32_t>(i)));
            const int form = l.tool >= 0 ? i % 3 : 2;
            lines.push_back(LineFor(form, OracleDigestOfFile(tool.name, path), name, tool.tag));
            names.push_back(name);
            tools.push_back(&tool);
        }
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (i % 5 == 1) {
                files.Write(names[i], "changed " + std::to_string(i));
            } else if (i % 5 == 3) {
                ASSERT_EQ(::unlink(files.Path(names[i]).c_str()), 0);
            }
        }
        std::string list =
            l.signedMessage ? "-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n\n" : "";
        for (std::size_t i = 0; i < lines.size(); ++i)
            list += (l.signedMessage && i % 3 == 0 ? "- " : "") + lines[i];
        if (l.signedMessage)
            list += "-----BEGIN PGP SIGNATURE-----\n\nwsBcBAEBCAAQBQJ\n=x1Yz\n"
                    "-----END PGP SIGNATURE-----\n";
        form->CheckList(files.Write(l.listName, list));
        ASSERT_EQ(form->checkLv->Items()->Count(), rowsBefore + static_cast<int>(names.size()));
        const std::vector<CheckedRow> rows = Checked();
        for (std::size_t i = 0; i < names.size(); ++i) {
            SCOPED_TRACE("line " + std::to_string(i) + ": " + lines[i]);
            const QString checker = l.tool >= 0 ? tools[i]->name : "cksum";
            EXPECT_EQ(rows[rowsBefore + i].outcome, Verdict(files.Path(), lines[i], checker));
            EXPECT_EQ(rows[rowsBefore + i].caption, files.Path(names[i]));
        }
        ExpectCells("Sum is " + std::to_string(rowsBefore + names.size()) + " Files",
                    "Checked 12 Files", "Failed 3, Unread 2");
        rowsBefore += static_cast<int>(names.size());
    }
}

} // namespace
