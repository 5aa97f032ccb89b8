#include "SaveFile.h"

#include "SavePlace.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os {

namespace {

std::string RandomTag() {
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device source;
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof alphabet) - 2);
    std::string tag;
    for (int i = 0; i < 10; ++i)
        tag += alphabet[pick(source)];
    return tag;
}

std::string TempName() {
    return ".korvane-" + RandomTag() + ".tmp";
}

// The mode a file the user creates gets: 0666 less the umask, which can only be read by
// setting it.
mode_t NewFileMode() {
    const mode_t mask = ::umask(077);
    ::umask(mask);
    return 0666 & ~mask;
}

// Gives the new file the replaced file's owner and group where the user may (as sed -i does)
// and `mayGiveAway` allows another owner than the user; true when the file ends with the
// replaced file's owner.
bool KeepOwner(int fd, const struct stat& st, bool mayGiveAway) {
    const bool own = st.st_uid == ::geteuid();
    if (!own && !mayGiveAway)
        return false;
    if (::fchown(fd, st.st_uid, st.st_gid) == 0)
        return true;
    // Not allowed to give the file away: the group alone, where the user is in it; failing
    // that the file stays the user's own, as a new one would be.
    if (::fchown(fd, static_cast<uid_t>(-1), st.st_gid) != 0)
        return own;
    return own;
}

bool WriteAllAt(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The existing regular file under the name, opened for writing without following a link, or
// none. False when something stands there that must not be replaced: a link that appeared
// after the name was looked up, a folder, a device, a file the user may not write, another
// user's file in a shared sticky folder (`folder` is the folder's own status).
bool OpenExisting(const TSavePlace& place, const struct stat& folder, TFd& file, struct stat& st) {
    if (::fstatat(place.Folder.Get(), place.Name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (!S_ISREG(st.st_mode))
        return false;
    file = TFd(::openat(place.Folder.Get(), place.Name.c_str(),
                        O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat opened {};
    if (!file.Valid() || ::fstat(file.Get(), &opened) != 0 || !S_ISREG(opened.st_mode) ||
        !MayWriteOver(folder.st_mode, folder.st_uid, opened.st_uid, ::geteuid()))
        return false;
    st = opened;
    return true;
}

// The new file while it is written. It is made unnamed where the file system can (nobody can
// open it, and a save cut short by a crash leaves nothing behind), else under a hidden name
// with mode 0600; either way it gets its final mode only once its bytes are in.
class TTempFile {
public:
    explicit TTempFile(const TSavePlace& place) : FFolder(place.Folder.Get()) {}
    TTempFile(const TTempFile&) = delete;
    TTempFile& operator=(const TTempFile&) = delete;
    ~TTempFile() {
        if (!FName.empty())
            ::unlinkat(FFolder, FName.c_str(), 0);
    }

    // False with errno set when no file can be made in the folder.
    bool Create() {
        FFd = TFd(::openat(FFolder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
        if (FFd.Valid())
            return true;
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return false;
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string name = TempName();
            FFd = TFd(::openat(FFolder, name.c_str(),
                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
            if (FFd.Valid()) {
                FName = name;
                return true;
            }
            if (errno != EEXIST)
                return false;
        }
        return false;
    }
    int Fd() const { return FFd.Get(); }

    // Takes the replaced file's owner and group where KeepOwner may give them, then the mode,
    // which a change of owner would have cleared of its set-id bits. A file that stays the
    // user's in place of another user's is not left writable by others, nor set-id, whatever
    // mode the other user gave theirs.
    bool Finish(const struct stat* replaced, bool mayGiveAway) {
        if (replaced == nullptr)
            return ::fchmod(Fd(), NewFileMode()) == 0;
        mode_t mode = replaced->st_mode & 07777;
        if (!KeepOwner(Fd(), *replaced, mayGiveAway))
            mode &= ~(S_ISUID | S_ISGID | S_IWGRP | S_IWOTH);
        return ::fchmod(Fd(), mode) == 0;
    }

    bool Sync() { return ::fsync(Fd()) == 0; }

    // Puts the file in place under `target`, replacing what stands there.
    bool Commit(const std::string& target) {
        if (FName.empty() && !LinkIn())
            return false;
        if (::renameat(FFolder, FName.c_str(), FFolder, target.c_str()) != 0)
            return false;
        FName.clear();
        return true;
    }

private:
    // An unnamed file gets a name only now, complete; linkat cannot replace, so the rename
    // still does that.
    bool LinkIn() {
        const std::string self = "/proc/self/fd/" + std::to_string(Fd());
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string name = TempName();
            if (::linkat(AT_FDCWD, self.c_str(), FFolder, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
                ::linkat(Fd(), "", FFolder, name.c_str(), AT_EMPTY_PATH) == 0) {
                FName = name;
                return true;
            }
            if (errno != EEXIST)
                return false;
        }
        return false;
    }

    int FFolder;
    TFd FFd;
    std::string FName;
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
void SyncFolder(const TSavePlace& place) {
    const TFd fd(::openat(place.Folder.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Valid())
        ::fsync(fd.Get());
}

// Whether `size` bytes can be written over the file without running out of room half-way:
// within the file-size limit, and the blocks reserved beforehand (or, where the file system
// cannot reserve, no more bytes than the file already holds).
bool Fits(int fd, const struct stat& st, size_t size) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        size > limit.rlim_cur)
        return false;
    if (size == 0)
        return true;
    if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) == 0)
        return true;
    return errno == EOPNOTSUPP && static_cast<off_t>(size) <= st.st_size;
}

// A plain overwrite, for a file the user may write in a folder the user may not.
SaveError WriteInPlace(int fd, const struct stat& st, const std::string& bytes) {
    if (!Fits(fd, st, bytes.size()))
        return SaveError::WriteFailed;
    if (!WriteAllAt(fd, bytes) || ::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0 ||
        ::fsync(fd) != 0)
        return SaveError::WriteFailed;
    return SaveError::None;
}

bool FolderNotWritable(int error) {
    return error == EACCES || error == EPERM;
}

} // namespace

SaveError SaveFile(const std::string& path, const std::string& bytes) {
    TSavePlace place;
    if (!FindSavePlace(path, place))
        return SaveError::CannotCreate;
    struct stat folder {};
    if (::fstat(place.Folder.Get(), &folder) != 0)
        return SaveError::CannotCreate;
    TFd existing;
    struct stat old {};
    if (!OpenExisting(place, folder, existing, old))
        return SaveError::CannotCreate;

    const FileSizeSignalIgnored sizeLimitFailsTheWrite;
    TTempFile temp(place);
    if (!temp.Create()) {
        if (!existing.Valid() || !FolderNotWritable(errno))
            return SaveError::CannotCreate;
        return WriteInPlace(existing.Get(), old, bytes);
    }
    if (!WriteAllAt(temp.Fd(), bytes))
        return SaveError::WriteFailed;
    // In a shared sticky folder the list is never handed to another user, who could then
    // rewrite it.
    if (!temp.Finish(existing.Valid() ? &old : nullptr, !SharedStickyFolder(folder.st_mode)))
        return SaveError::CannotCreate;
    if (!temp.Sync())
        return SaveError::WriteFailed;
    if (!temp.Commit(place.Name))
        return SaveError::CannotCreate;
    SyncFolder(place);
    return SaveError::None;
}

} // namespace os
