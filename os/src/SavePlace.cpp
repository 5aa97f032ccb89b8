// Following the chosen name's links ourselves, one folder descriptor at a time, so that the
// folder checked is the folder written to and no link is trusted that the kernel would not
// trust for this user.
#include "SavePlace.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace os {

namespace {

// As the kernel counts: a longer chain is a loop.
constexpr int MaxLinkHops = 40;

// "a/b/c" is folder "a/b" and name "c"; "/c" is "/" and "c"; "c" is "." and "c". A path that
// ends in '/' or names "." or ".." names no file to write.
bool SplitPath(const std::string& path, std::string& folder, std::string& name) {
    const size_t slash = path.rfind('/');
    name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty() || name == "." || name == "..")
        return false;
    if (slash == std::string::npos)
        folder = ".";
    else
        folder = slash == 0 ? "/" : path.substr(0, slash);
    return true;
}

// A link's text; false when it cannot be read whole.
bool ReadLinkAt(int folder, const std::string& name, off_t size, std::string& text) {
    std::vector<char> buffer(static_cast<size_t>(size > 0 ? size : 255) + 1);
    const ssize_t n = ::readlinkat(folder, name.c_str(), buffer.data(), buffer.size());
    if (n <= 0 || static_cast<size_t>(n) >= buffer.size())
        return false;
    text.assign(buffer.data(), static_cast<size_t>(n));
    return true;
}

bool OpenFolderAt(int base, const std::string& folder, TFd& out) {
    TFd fd(::openat(base, folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!fd.Valid())
        return false;
    out = std::move(fd);
    return true;
}

bool Fail(int error) {
    errno = error;
    return false;
}

} // namespace

bool MayFollowLink(unsigned folderMode, unsigned folderOwner, unsigned linkOwner,
                   unsigned follower) {
    const bool shared = (folderMode & S_ISVTX) && (folderMode & S_IWOTH);
    return !shared || linkOwner == follower || linkOwner == folderOwner;
}

bool SharedStickyFolder(unsigned folderMode) {
    return (folderMode & S_ISVTX) && (folderMode & (S_IWGRP | S_IWOTH));
}

bool MayWriteOver(unsigned folderMode, unsigned folderOwner, unsigned fileOwner, unsigned writer) {
    return !SharedStickyFolder(folderMode) || fileOwner == writer || fileOwner == folderOwner;
}

// The chain is walked by descriptors: each link's text is read in the folder already opened,
// and the next folder opened from there, so nothing can be slipped in between a check and its
// use. Intermediate folders of a link's text are resolved by the kernel under its own rules.
bool FindSavePlace(const std::string& path, TSavePlace& place) {
    std::string folder, name;
    if (!SplitPath(path, folder, name))
        return Fail(EISDIR);
    if (!OpenFolderAt(AT_FDCWD, folder, place.Folder))
        return false;
    for (int hops = 0;; ++hops) {
        struct stat st {};
        if (::fstatat(place.Folder.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                return false;
            break; // a new file
        }
        if (!S_ISLNK(st.st_mode))
            break;
        if (hops == MaxLinkHops)
            return Fail(ELOOP);
        struct stat here {};
        if (::fstat(place.Folder.Get(), &here) != 0)
            return false;
        if (!MayFollowLink(here.st_mode, here.st_uid, st.st_uid, ::geteuid()))
            return Fail(EACCES);
        std::string text;
        if (!ReadLinkAt(place.Folder.Get(), name, st.st_size, text))
            return Fail(ELOOP);
        if (!SplitPath(text, folder, name))
            return Fail(EISDIR);
        const int base = text.front() == '/' ? AT_FDCWD : place.Folder.Get();
        if (!OpenFolderAt(base, folder, place.Folder))
            return false;
    }
    place.Name = name;
    return true;
}

} // namespace os
