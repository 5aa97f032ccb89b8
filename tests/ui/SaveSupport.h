// Real files in a fresh folder, checklist rows for them, and stand-ins for the user in the Save
// dialog and the message boxes.
#pragma once

#include "Files.h"
#include "Fixture.h"
#include "Md5Oracle.h"

#include <QProcess>
#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// The names in a folder, sorted, without "." and "..".
inline std::vector<std::string> ListFolder(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

inline mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Runs `body` in a child process and returns what it wrote back; the test process's own
// limits and identity stay untouched.
template <class Body> std::string InChild(Body body) {
    int fds[2];
    if (::pipe(fds) != 0)
        return "<no pipe>";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const std::string result = body();
        const bool sent =
            ::write(fds[1], result.data(), result.size()) == static_cast<ssize_t>(result.size());
        ::_exit(sent ? 0 : 1);
    }
    ::close(fds[1]);
    std::string result;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0)
        result.append(buffer, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return "<child failed>";
    return result;
}

struct ShownBox {
    std::string text;
    std::string caption;
    UINT flags;
};

struct CheckResult {
    int exitCode;
    std::string output;
};

// `md5sum -c <list>` run in `folder`, as a user checks the files against a saved list.
inline CheckResult RunMd5sumCheck(const std::string& folder, const std::string& list) {
    QProcess p;
    p.setWorkingDirectory(QString::fromStdString(folder));
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start("md5sum", {"-c", QString::fromStdString(list)});
    if (!p.waitForFinished(30000))
        return {-1, "md5sum did not finish"};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAll().toStdString()};
}

class SaveTest : public MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        ASSERT_TRUE(temp.IsValid());
        dir = temp.Path() + "/";
        app->MessageBoxSeam = [this](const std::string& text, const std::string& caption,
                                     UINT flags) {
            boxes.push_back({text, caption, flags});
            return IDOK;
        };
        // The user accepts `chosen` in the Save dialog, or cancels when it is empty.
        TFileDialog::ExecuteSeam = [this](TFileDialog& dialog) {
            ++dialogRuns;
            if (chosen.empty())
                return false;
            dialog.FileName = chosen;
            return true;
        };
    }
    void TearDown() override {
        TFileDialog::ExecuteSeam = nullptr;
        MainFormTest::TearDown();
    }

    // A row as a batch leaves it: the path, and the file's digest when it was read.
    TListItem* AddRow(const std::string& path, bool digested = true) {
        TListItem* row = form->checkLv->Items()->Add();
        row->SetCaption(path);
        if (digested)
            row->SubItems.Add(OracleMd5OfFile(path));
        return row;
    }
    // A file in the folder (sub-folders made as needed) with a row for it.
    TListItem* AddFile(const std::string& relPath, const std::string& content,
                       bool digested = true) {
        const std::string path = dir + relPath;
        for (size_t slash = path.find('/', dir.size()); slash != std::string::npos;
             slash = path.find('/', slash + 1))
            ::mkdir(path.substr(0, slash).c_str(), 0755);
        EXPECT_TRUE(WriteBytes(path, content)) << path;
        return AddRow(path, digested);
    }
    void Save() { form->saveFsb->DoClick(); }

    TempFolder temp;
    std::string dir;
    std::string chosen;
    int dialogRuns = 0;
    std::vector<ShownBox> boxes;
};
