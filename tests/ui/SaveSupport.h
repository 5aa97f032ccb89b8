// Real files in a fresh folder, checklist rows for them, and stand-ins for the user in the Save
// dialog and the message boxes.
#pragma once

#include "Fixture.h"

#include <QCryptographicHash>
#include <QProcess>
#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Paths are bytes here as in the program: a name need not be valid UTF-8.
inline bool WriteBytes(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    return ::close(fd) == 0 && ok;
}

// The file's bytes; "<missing>" when it cannot be read.
inline std::string ReadBytes(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "<missing>";
    std::string bytes;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, static_cast<size_t>(n));
    ::close(fd);
    return bytes;
}

inline std::string Md5Hex(const std::string& path) {
    return QCryptographicHash::hash(QByteArray::fromStdString(ReadBytes(path)),
                                    QCryptographicHash::Md5)
        .toHex()
        .toStdString();
}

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

// A fresh folder under $TMPDIR (or /tmp), removed with all it holds, whatever the names' bytes.
class TempFolder {
public:
    TempFolder() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/korvane-test-XXXXXX";
        if (::mkdtemp(pattern.data()))
            FPath = pattern;
    }
    ~TempFolder() {
        if (!FPath.empty())
            ::nftw(FPath.c_str(), Remove, 16, FTW_DEPTH | FTW_PHYS);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    bool IsValid() const { return !FPath.empty(); }
    const std::string& Path() const { return FPath; }

private:
    static int Remove(const char* path, const struct stat*, int, FTW*) {
        ::remove(path);
        return 0;
    }
    std::string FPath;
};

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
            row->SubItems.Add(Md5Hex(path));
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
