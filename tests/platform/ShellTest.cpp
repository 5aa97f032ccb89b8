// What ShellExecuteA starts, and that it starts it without a shell; SetWindowPos's place and size.
#include "Shell.h"
#include "BareForm.h"
#include "Files.h"
#include "qt/Handles.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <QWidget>

namespace {

// Checks the program, arguments and folder that a call is turned into. The folder and document are
// joined with one slash whether or not the folder ends in one: "/opt/k/" and "/opt/k" both give
// "/opt/k/md5.chm". Spaces in links become %20, while file names keep their bytes.
TEST(ShellCommand, MapsTheWindowsCallsToTheDesktopsOpener) {
    using Args = std::vector<std::string>;
    const struct {
        const char* name;
        LPCSTR verb, file, parameters, dir;
        // Empty when the call maps to nothing that can be started, as for another verb or an empty
        // file name.
        std::string program;
        Args arguments;
    } cases[] = {
        {"help viewer", "open", "hh.exe", "md5.chm", "/opt/k/", "xdg-open", {"/opt/k/md5.chm"}},
        {"help viewer, any case, folder without '/'",
         nullptr,
         "HH.EXE",
         "md5.chm",
         "/opt/k",
         "xdg-open",
         {"/opt/k/md5.chm"}},
        {"help viewer, absolute document",
         "open",
         "hh.exe",
         "/usr/share/doc/k.chm",
         "/opt/k/",
         "xdg-open",
         {"/usr/share/doc/k.chm"}},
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
         {"/tmp/d/notes.txt"}},
        {"document, name not UTF-8",
         "open",
         "/tmp/\xff.txt",
         nullptr,
         nullptr,
         "xdg-open",
         {"/tmp/\xff.txt"}},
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
        // For a call that maps to no program the working folder is left open. Otherwise it is the
        // caller's folder unchanged, with null counting as empty.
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
    // The quotes make the whole text one argument, so touch creates a single file with exactly
    // this name. A shell would have split it at the semicolon and run the commands inside.
    const HINSTANCE result = ShellExecuteA(nullptr, "open", "touch", "\"x;y $(id) `id` *\"",
                                           folder.c_str(), SW_SHOWNORMAL);
    // By the convention of ShellExecute, values above 32 mean success and the rest are error
    // codes.
    EXPECT_GT(reinterpret_cast<LONG_PTR>(result), 32);
    const QString made = QString::fromStdString(dir.Path("x;y $(id) `id` *"));
    // The program may still be running when the call returns, so the file is looked for every 20
    // ms, for about 5 seconds at most.
    for (int waited = 0; waited < 5000 && !QFileInfo::exists(made); waited += 20)
        QTest::qWait(20);
    EXPECT_TRUE(QFileInfo::exists(made));
    // One file only: an argument split at its spaces would have left several.
    EXPECT_EQ(QDir(QString::fromStdString(folder)).entryList(QDir::Files).size(), 1);

    // A program that does not exist must be reported by the call itself, not accepted and lost
    // later.
    const HINSTANCE missing = ShellExecuteA(nullptr, "open", "/nonexistent/korvane-helper", "a",
                                            folder.c_str(), SW_SHOWNORMAL);
    EXPECT_LE(reinterpret_cast<LONG_PTR>(missing), 32);
}

using SetWindowPosTest = BareFormTest;

TEST_F(SetWindowPosTest, MovesAndSizesUnlessTold) {
    ASSERT_NO_FATAL_FAILURE(ShowSized(600, 300));
    const QRect before = QtWidget(form)->geometry();
    // With both flags set, the place and size passed here must be ignored.
    SetWindowPos(form->Handle(), HWND_NOTOPMOST, 10, 20, 300, 100, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(QtWidget(form)->geometry(), before);
    SetWindowPos(form->Handle(), HWND_NOTOPMOST, 10, 20, 300, 100, SWP_NOSIZE);
    EXPECT_EQ(QtWidget(form)->geometry(), QRect(QPoint(10, 20), before.size()));
    // Builds on the call before: the 0, 0 is ignored, so the window stays at 10, 20 and only its
    // size changes.
    SetWindowPos(form->Handle(), HWND_NOTOPMOST, 0, 0, 300, 100, SWP_NOMOVE);
    EXPECT_EQ(QtWidget(form)->geometry(), QRect(10, 20, 300, 100));
}

} // namespace
