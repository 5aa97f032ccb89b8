#include "AtomicFile.h"

#include "SysUtils.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

[[noreturn]] void CannotCreate(const std::string& path) {
    throw Exception("Cannot create file " + path);
}

[[noreturn]] void WriteError() {
    throw Exception("Stream write error");
}

// The file a chain of symbolic links ends at; it need not exist yet. Empty when the chain is
// too long or unreadable.
std::string FollowLinks(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        std::vector<char> target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n <= 0 || static_cast<size_t>(n) >= target.size())
            return std::string();
        std::string next(target.data(), static_cast<size_t>(n));
        path = next.front() == '/' ? next : ExtractFilePath(path) + next;
    }
    return std::string();
}

std::string RandomTag() {
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device source;
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof alphabet) - 2);
    std::string tag;
    for (int i = 0; i < 10; ++i)
        tag += alphabet[pick(source)];
    return tag;
}

// The new file being written; unless Commit() put it in place, it goes when this does.
class TempFile {
public:
    // Creates a fresh file in `folder` (a path ending in '/', or "" for the current folder);
    // false when no file can be made there.
    bool Create(const std::string& folder) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            FName = folder + ".korvane-" + RandomTag() + ".tmp";
            FFd = ::open(FName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (FFd >= 0)
                return true;
            if (errno != EEXIST)
                return false;
        }
        return false;
    }
    TempFile() = default;
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile() {
        if (FFd >= 0)
            ::close(FFd);
        if (!FName.empty())
            ::unlink(FName.c_str());
    }

    int Fd() const { return FFd; }
    bool WriteAll(const std::string& bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(FFd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }
    // Flushes the bytes to the disk and closes the file.
    bool Finish() {
        const bool synced = ::fsync(FFd) == 0;
        const bool closed = ::close(FFd) == 0;
        FFd = -1;
        return synced && closed;
    }
    bool Commit(const std::string& target) {
        if (::rename(FName.c_str(), target.c_str()) != 0)
            return false;
        FName.clear();
        return true;
    }

private:
    std::string FName;
    int FFd = -1;
};

// A write past the process's file-size limit would otherwise end the program: while this
// lives, it fails with EFBIG instead, as a full disk does.
class FileSizeSignalIgnored {
public:
    FileSizeSignalIgnored() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        FSaved = ::sigaction(SIGXFSZ, &ignore, &FOld) == 0;
    }
    ~FileSizeSignalIgnored() {
        if (FSaved)
            ::sigaction(SIGXFSZ, &FOld, nullptr);
    }
    FileSizeSignalIgnored(const FileSizeSignalIgnored&) = delete;
    FileSizeSignalIgnored& operator=(const FileSizeSignalIgnored&) = delete;

private:
    struct sigaction FOld {};
    bool FSaved = false;
};

// The rename itself reaches the disk only with the folder's own entries.
void SyncFolder(const std::string& folder) {
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// Whether an existing file may be replaced: only a regular file that could be opened for
// writing, so a read-only file, a folder or a device is refused as creating it would be.
bool MayReplace(const std::string& target, const struct stat& st) {
    if (!S_ISREG(st.st_mode))
        return false;
    const int fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

} // namespace

void WriteFileAtomic(const std::string& path, const std::string& bytes) {
    const std::string target = FollowLinks(path);
    if (target.empty() || target.back() == '/')
        CannotCreate(path);
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && !MayReplace(target, old))
        CannotCreate(path);

    const std::string folder = ExtractFilePath(target);
    TempFile temp;
    if (!temp.Create(folder))
        CannotCreate(path);
    if (exists && ::fchmod(temp.Fd(), old.st_mode & 07777) != 0)
        CannotCreate(path);
    {
        const FileSizeSignalIgnored sizeLimitFailsTheWrite;
        if (!temp.WriteAll(bytes) || !temp.Finish())
            WriteError();
    }
    if (!temp.Commit(target))
        CannotCreate(path);
    SyncFolder(folder);
}
