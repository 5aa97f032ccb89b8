// What ShellExecuteA starts, and that it starts it without a shell; SetWindowPos's place and size.
#include "Shell.h"
#include "BareForm.h"
#include "Files.h"
#include "qt/Handles.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QWidget>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(ShellCommand, MapsTheWindowsCallsToTheDesktopsOpener) {
    using Args = std::vector<std::string>;
    const struct {
        const char* name;
        LPCSTR verb, file, parameters, dir;
        std::string program;
        Args arguments;
    } cases[] = {
        {"help viewer",
         "open",
         "hh.exe",
         "md5.chm",
         "/opt/k/",
         "xdg-open",
         {"file:///opt/k/md5.chm"}},
        {"help viewer in a folder whose name is not UTF-8",
         "open",
         "hh.exe",
         "md5.chm",
         "/opt/\xc3\x28 k~\xff/",
         "xdg-open",
         {"file:///opt/%C3%28%20k~%FF/md5.chm"}},
        {"help viewer, any case, folder without '/'",
         nullptr,
         "HH.EXE",
         "md5.chm",
         "/opt/k",
         "xdg-open",
         {"file:///opt/k/md5.chm"}},
        {"help viewer, absolute document",
         "open",
         "hh.exe",
         "/usr/share/doc/k.chm",
         "/opt/k/",
         "xdg-open",
         {"file:///usr/share/doc/k.chm"}},
        {"mail link",
         nullptr,
         "mailto:a@korvane.example?subject=Suggestion to Korvane",
         nullptr,
         nullptr,
         "xdg-open",
         {"mailto:a@korvane.example?subject=Suggestion%20to%20Korvane"}},
        {"web link",
         "open",
         "https://korvane.example/a b",
         "",
         "",
         "xdg-open",
         {"https://korvane.example/a%20b"}},
        {"document in a folder",
         "open",
         "notes.txt",
         nullptr,
         "/tmp/d/",
         "xdg-open",
         {"file:///tmp/d/notes.txt"}},
        {"document, name not UTF-8",
         "open",
         "/tmp/\xff.txt",
         nullptr,
         nullptr,
         "xdg-open",
         {"file:///tmp/%FF.txt"}},
        {"document by a relative name",
         "open",
         "notes.txt",
         nullptr,
         nullptr,
         "xdg-open",
         {"notes.txt"}},
        {"program with parameters",
         "open",
         "/usr/bin/touch",
         "\"a b\" c",
         "/tmp",
         "/usr/bin/touch",
         {"a b", "c"}},
        {"another verb", "print", "notes.txt", nullptr, "/tmp", "", {}},
        {"no file", "open", "", nullptr, nullptr, "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TShellCommand command = ShellCommandFor(c.verb, c.file, c.parameters, c.dir);
        EXPECT_EQ(command.Program, c.program);
        EXPECT_EQ(command.Arguments, c.arguments);
        if (!c.program.empty()) {
            EXPECT_EQ(command.WorkingDirectory, c.dir ? c.dir : "");
        }
    }
}

// Characters a shell would act on reach the program as they are, in the working directory.
TEST(ShellCommand, StartsTheProgramWithoutAShell) {
    TempFolder dir;
    ASSERT_TRUE(dir.IsValid());
    const std::string folder = dir.Path();
    const HINSTANCE result = ShellExecuteA(nullptr, "open", "touch", "\"x;y $(id) `id` *\"",
                                           folder.c_str(), SW_SHOWNORMAL);
    EXPECT_GT(reinterpret_cast<LONG_PTR>(result), 32);
    const QString made = QString::fromStdString(dir.Path("x;y $(id) `id` *"));
    for (int waited = 0; waited < 5000 && !QFileInfo::exists(made); waited += 20)
        QTest::qWait(20);
    EXPECT_TRUE(QFileInfo::exists(made));
    EXPECT_EQ(QDir(QString::fromStdString(folder)).entryList(QDir::Files).size(), 1);

    const HINSTANCE missing = ShellExecuteA(nullptr, "open", "/nonexistent/korvane-helper", "a",
                                            folder.c_str(), SW_SHOWNORMAL);
    EXPECT_LE(reinterpret_cast<LONG_PTR>(missing), 32);
}

// Puts a stand-in for the desktop's opener first in PATH for as long as it lives; it writes
// down the argument it was started with.
class FakeOpener {
public:
    explicit FakeOpener(const std::string& folder)
        : FSeen(folder + "/xdg-open.seen"), FOldPath(qgetenv("PATH")) {
        const std::string script = folder + "/xdg-open";
        QFile file(QFile::decodeName(script.c_str()));
        FReady = file.open(QIODevice::WriteOnly) &&
                 file.write("#!/bin/sh\nprintf '%s' \"$1\" > \"$0.seen.part\" && "
                            "mv \"$0.seen.part\" \"$0.seen\"\n") > 0 &&
                 file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", QByteArray::fromStdString(folder) + ":" + FOldPath);
    }
    ~FakeOpener() { qputenv("PATH", FOldPath); }
    FakeOpener(const FakeOpener&) = delete;
    FakeOpener& operator=(const FakeOpener&) = delete;
    bool Ready() const { return FReady; }
    // What the opener was given; "<not started>" when it did not run within ten seconds.
    std::string Seen() const {
        QFile seen(QFile::decodeName(FSeen.c_str()));
        for (int waited = 0; waited < 10000 && !seen.exists(); waited += 20)
            QTest::qWait(20);
        if (!seen.open(QIODevice::ReadOnly))
            return "<not started>";
        return seen.readAll().toStdString();
    }

private:
    std::string FSeen;
    QByteArray FOldPath;
    bool FReady = false;
};

// Help from a folder whose name is not UTF-8 still starts the viewer, with that folder's file.
TEST(ShellExecute, StartsTheViewerFromAFolderWhoseNameIsNotUtf8) {
    const TempFolder temp;
    ASSERT_TRUE(temp.IsValid());
    const std::string root = temp.Path();
    const std::string folder = root + "/help \xff\xc3\x28 %41/";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const FakeOpener opener(root);
    ASSERT_TRUE(opener.Ready());
    const HINSTANCE result =
        ShellExecuteA(nullptr, "open", "hh.exe", "md5.chm", folder.c_str(), SW_SHOWNORMAL);
    EXPECT_GT(reinterpret_cast<LONG_PTR>(result), 32);
    const std::string seen = opener.Seen();
    ASSERT_TRUE(seen.starts_with("file://")) << seen;
    const QByteArray path =
        QByteArray::fromPercentEncoding(QByteArray::fromStdString(seen.substr(7)));
    EXPECT_EQ(path.toStdString(), folder + "md5.chm");
}

using SetWindowPosTest = BareFormTest;

TEST_F(SetWindowPosTest, MovesAndSizesUnlessTold) {
    ASSERT_NO_FATAL_FAILURE(ShowSized(600, 300));
    const QRect before = QtWidget(form)->geometry();
    SetWindowPos(form->Handle(), HWND_NOTOPMOST, 10, 20, 300, 100, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(QtWidget(form)->geometry(), before);
    SetWindowPos(form->Handle(), HWND_NOTOPMOST, 10, 20, 300, 100, SWP_NOSIZE);
    EXPECT_EQ(QtWidget(form)->geometry(), QRect(QPoint(10, 20), before.size()));
    SetWindowPos(form->Handle(), HWND_NOTOPMOST, 0, 0, 300, 100, SWP_NOMOVE);
    EXPECT_EQ(QtWidget(form)->geometry(), QRect(10, 20, 300, 100));
}

} // namespace
