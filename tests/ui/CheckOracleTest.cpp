// Every row's outcome against md5sum -c's verdict for the same line, run from the list's
// folder: random names with spaces, backslashes, line ends and bytes that are not UTF-8, the
// lines in the forms that writers use, some files changed and some removed after the list.
#include "CheckList.h"
#include "CheckSupport.h"
#include "DigestCore.h"

#include <QProcess>
#include <random>
#include <set>
#include <unistd.h>

namespace {

// md5sum -c's verdict for a list of one line, in the list's folder.
std::string Md5sumVerdict(const std::string& folder, const std::string& line) {
    if (!WriteBytes(folder + "/one-line.md5", line))
        return "<not written>";
    QProcess p;
    p.setWorkingDirectory(QString::fromStdString(folder));
    p.start("md5sum", {"-c", "one-line.md5"});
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

std::string RandomName(std::mt19937& random, std::set<std::string>& taken) {
    static const std::string alphabet = "abcXYZ09 .-_*()=\\\n\r\xe9\xff\xc3#;";
    for (;;) {
        std::string name;
        const int length = 1 + static_cast<int>(random() % 10);
        for (int i = 0; i < length; ++i)
            name += alphabet[random() % alphabet.size()];
        // md5sum reads "-" from its standard input.
        if (name != "." && name != ".." && name != "-" && name != "one-line.md5" &&
            taken.insert(name).second)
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
// tagged form; escaped as md5sum escapes where the form needs it.
std::string LineFor(int form, const std::string& digest, const std::string& name) {
    const std::string mark = NeedsEscape(name) ? "\\" : "";
    switch (form) {
    case 0:
        return digestcore::ListLine(digest, "/folder/" + name);
    case 1:
        return mark + digest + " *" + Escaped(name) + "\n";
    default:
        break;
    }
    return mark + "MD5 (" + Escaped(name) + ") = " + digest + "\n";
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
        EXPECT_EQ(rows[i].outcome, Md5sumVerdict(files.Path(), lines[i]));
        EXPECT_EQ(rows[i].caption, files.Path(names[i]));
    }
}

} // namespace
