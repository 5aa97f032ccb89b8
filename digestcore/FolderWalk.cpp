/*
 * Walks a tree depth first: a folder's entries are read to the end, sorted, and then each file
 * goes to the caller's callback and each folder is descended into. WalkFolder settles what the
 * root is and opens it; Walker reaches the folders below through their parent's descriptor. A
 * refusal from either callback sets the one Stopped flag, which ends the loops at all levels as
 * the recursion unwinds.
 */
#include "FolderWalk.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace digestcore {

namespace {

// A name in a folder as the order sees it: a folder's name with '/' after it, so that its
// files sort where their whole paths do ("a.txt" < "a/x" < "a0").
struct Entry {
    std::string key;
    bool folder = false;
    // A view into `key`, so it lasts only as long as the entry stays where it is.
    std::string_view Name() const {
        return folder ? std::string_view(key).substr(0, key.size() - 1) : std::string_view(key);
    }
};

enum class Kind { File, Folder, Other };

Kind KindOf(int folder, const dirent& entry) {
    switch (entry.d_type) {
    case DT_REG:
        return Kind::File;
    case DT_DIR:
        return Kind::Folder;
    case DT_UNKNOWN:
        break;
    default:
        return Kind::Other;
    }
    // Some file systems leave the type unknown. An entry that vanished meanwhile becomes Other and
    // is skipped without being counted.
    struct stat st {};
    if (::fstatat(folder, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return Kind::Other;
    return S_ISREG(st.st_mode) ? Kind::File : S_ISDIR(st.st_mode) ? Kind::Folder : Kind::Other;
}

class Walker {
public:
    Walker(const std::function<bool(std::string)>& found, const std::function<bool()>& proceed)
        : FFound(found), FProceed(proceed) {}

    // Takes `fd`, an open folder whose path is `path` ("" for the root folder "/").
    void Walk(int fd, const std::string& path) {
        if (!FProceed()) {
            FResult.Stopped = true;
            ::close(fd);
            return;
        }
        bool whole = true;
        std::vector<Entry> entries = Read(fd, whole);
        if (!whole)
            Unreadable(path.empty() ? "/" : path);
        // Bytes decide: '.' is 0x2E, '/' 0x2F and '0' 0x30. Entries read before a failure are
        // still walked.
        std::sort(entries.begin(), entries.end(),
                  [](const Entry& a, const Entry& b) { return a.key < b.key; });
        for (const Entry& entry : entries) {
            if (FResult.Stopped)
                break;
            std::string child = path + "/" + std::string(entry.Name());
            if (!entry.folder) {
                FResult.Stopped = !FFound(std::move(child));
                continue;
            }
            // openat needs a terminated string, while a folder's view stops before its '/'.
            const std::string name(entry.Name());
            const int sub =
                ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub < 0)
                Unreadable(child);
            else
                Walk(sub, child);
        }
        ::close(fd);
    }

    void Unreadable(const std::string& path) {
        if (FResult.Unreadable++ == 0)
            FResult.FirstUnreadable = path;
    }

    void Found(std::string path) { FResult.Stopped = !FFound(std::move(path)); }
    WalkResult Result() const { return FResult; }

private:
    // The files and folders that `fd` holds; `whole` false when reading it failed part way.
    // The descriptor stays open: the listing works on a copy of it.
    static std::vector<Entry> Read(int fd, bool& whole) {
        std::vector<Entry> entries;
        // closedir closes the descriptor it was given, and `fd` is still needed to open the
        // subfolders.
        const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        DIR* dir = copy < 0 ? nullptr : ::fdopendir(copy);
        if (!dir) {
            // A failed fdopendir has not taken the copy over.
            if (copy >= 0)
                ::close(copy);
            whole = false;
            return entries;
        }
        for (;;) {
            // readdir returns null both at the end and on an error; only errno tells them apart,
            // and the calls of the round before may have set it.
            errno = 0;
            const dirent* entry = ::readdir(dir);
            if (!entry) {
                whole = errno == 0;
                break;
            }
            const std::string_view name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            const Kind kind = KindOf(::dirfd(dir), *entry);
            if (kind == Kind::File)
                entries.push_back({std::string(name), false});
            else if (kind == Kind::Folder)
                entries.push_back({std::string(name) + "/", true});
        }
        ::closedir(dir);
        return entries;
    }

    const std::function<bool(std::string)>& FFound;
    const std::function<bool()>& FProceed;
    WalkResult FResult;
};

} // namespace

WalkResult WalkFolder(const std::string& root, const std::function<bool(std::string path)>& found,
                      const std::function<bool()>& proceed) {
    std::string path = root;
    // "a//" becomes "a", "///" becomes "/". A slash left after a link's name would make the system
    // follow it despite the no-follow flags.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    Walker walker(found, proceed);
    struct stat st {};
    if (path.empty() || ::fstatat(AT_FDCWD, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        walker.Unreadable(path);
    } else if (S_ISREG(st.st_mode)) {
        walker.Found(path);
    } else if (S_ISDIR(st.st_mode)) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            walker.Unreadable(path);
        else
            walker.Walk(fd, path == "/" ? std::string() : path);
    }
    return walker.Result();
}

} // namespace digestcore
