/*
 * Reads a digest list into compact storage and works out which file each listed name stands for.
 * ReadCheckList opens the list and feeds its pieces to a LineSplitter, whose callback gives each
 * finished line to a ListTaker, which parses it and either adds an entry to the CheckList or
 * counts the line as malformed. At the end the splitter must be finished before the taker, since
 * the last line may still be pending. A failed or stopped read returns an empty list, not a
 * partial one. ListedPath works apart from this, on a name already read.
 */
#include "CheckList.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace digestcore {

namespace {

constexpr std::string_view ByteOrderMark{"\xEF\xBB\xBF", 3};
constexpr std::size_t ReadPiece = 65536;

// Closes the descriptor on every way out.
class Descriptor {
public:
    explicit Descriptor(int fd) : FFd(fd) {}
    ~Descriptor() {
        // OpenRegular returns -1 on failure, and then there is nothing to close.
        if (FFd >= 0)
            ::close(FFd);
    }
    // A copy would close the same descriptor a second time, by when the number might belong to
    // another file.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return FFd; }

private:
    int FFd;
};

// As for a file to digest: the type is looked at before the open, so no FIFO is waited on and
// no device acted on, and again on what was opened.
int OpenRegular(const char* path, ListReadStatus& status, int& error) {
    struct stat st {};
    if (::stat(path, &st) != 0) {
        status = ListReadStatus::Unreadable;
        error = errno;
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        status = ListReadStatus::NotRegular;
        return -1;
    }
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        status = ListReadStatus::Unreadable;
        error = errno;
        return -1;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        status = ListReadStatus::NotRegular;
        return -1;
    }
    return fd;
}

// lstat does not follow the last link, so a dangling link counts as existing and its name is kept
// as written. NamesAFile follows links and would refuse it.
bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// What a Windows list can name: a folder never is (a lone backslash would become the list's
// own folder, and the row would stand for it instead of the missing file).
bool NamesAFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// Each line into the list as the parser reads it, counted from 1. A bare digest stands for a
// file only as the list's one entry: it is held until the end tells whether another came.
class ListTaker {
public:
    ListTaker(CheckList& list, std::string_view listPath)
        : FList(list), FBareName(BareDigestTarget(listPath)), FListPath(listPath) {}
    void Take(std::string_view line) {
        ++FLineNumber;
        ListEntry entry = FParser.Parse(line);
        if (entry.Kind == LineKind::Ignored)
            return;
        if (entry.Kind == LineKind::Malformed) {
            FList.CountMalformed(FLineNumber);
            return;
        }
        if (entry.Kind == LineKind::Bare && !FBare && FList.Count() == 0 && !FBareName.empty()) {
            FBare = std::move(entry);
            FBareLine = FLineNumber;
            return;
        }
        // A second entry of either kind turns the held digest into a malformed line. Clearing the
        // name keeps later bare digests from being held: three bare lines alone give three
        // malformed lines and no entry. Ignored and malformed lines return earlier and leave the
        // held one in place.
        if (FBare) {
            FList.CountMalformed(FBareLine);
            FBare.reset();
            FBareName.clear();
        }
        if (entry.Kind == LineKind::Bare)
            FList.CountMalformed(FLineNumber);
        else
            Add(entry);
    }
    void Finish() {
        if (!FBare)
            return;
        FBare->Name = FBareName;
        Add(*FBare);
    }

private:
    void Add(ListEntry& entry) {
        entry.Kinds = ResolveByListName(FListPath, entry.Kinds);
        FList.Add(entry);
    }
    CheckList& FList;
    ListParser FParser;
    std::string FBareName;
    // Only a view: the path's characters must outlive the taker.
    std::string_view FListPath;
    std::optional<ListEntry> FBare;
    std::size_t FBareLine = 0;
    std::size_t FLineNumber = 0;
};

} // namespace

// The view points into FNames, so a later Add or Trim may leave it dangling. An index out of range
// throws.
std::string_view CheckList::Name(std::size_t index) const {
    const Entry& entry = FEntries.at(index);
    return std::string_view(FNames).substr(entry.Offset, entry.Length);
}

std::span<const unsigned char> CheckList::Digest(std::size_t index) const {
    const Entry& entry = FEntries.at(index);
    const std::size_t size = DigestBytes(static_cast<Algorithm>(entry.First));
    if (size <= entry.Digest.size())
        return std::span<const unsigned char>(entry.Digest.data(), size);
    std::uint64_t offset = 0;
    // Copied out because a byte array promises no alignment for a 64-bit read; Add stores the
    // offset the same way.
    std::memcpy(&offset, entry.Digest.data(), sizeof offset);
    return std::span<const unsigned char>(FLongDigests.data() + offset, size);
}

Algorithms CheckList::Kinds(std::size_t index) const {
    const Entry& entry = FEntries.at(index);
    Algorithms kinds(static_cast<Algorithm>(entry.First));
    if (entry.Second != 0)
        kinds.Second = static_cast<Algorithm>(entry.Second - 1);
    return kinds;
}

// DigestSize must be what DigestBytes gives for Kinds.First, because Digest derives the length
// from the algorithm and no length is stored. The name's offset is the size of FNames before the
// name is appended: "a.txt" then "b.bin" get offsets 0 and 5.
void CheckList::Add(const ListEntry& entry) {
    Entry added{FNames.size(),
                static_cast<std::uint32_t>(entry.Name.size()),
                static_cast<unsigned char>(entry.Kinds.First),
                static_cast<unsigned char>(
                    entry.Kinds.Second ? static_cast<int>(*entry.Kinds.Second) + 1 : 0),
                {}};
    if (entry.DigestSize <= added.Digest.size()) {
        std::copy_n(entry.Digest.begin(), entry.DigestSize, added.Digest.begin());
    } else {
        const std::uint64_t offset = FLongDigests.size();
        std::memcpy(added.Digest.data(), &offset, sizeof offset);
        FLongDigests.insert(FLongDigests.end(), entry.Digest.begin(),
                            entry.Digest.begin() + static_cast<std::ptrdiff_t>(entry.DigestSize));
    }
    FEntries.push_back(added);
    FNames += entry.Name;
}

void CheckList::CountMalformed(std::size_t lineNumber) {
    // Counting goes on past the cap: seven bad lines give a count of 7 and the numbers of the
    // first five.
    if (++FMalformed <= MaxMalformedKept)
        FMalformedLines.push_back(lineNumber);
}

void CheckList::Trim() {
    FNames.shrink_to_fit();
    FEntries.shrink_to_fit();
    FLongDigests.shrink_to_fit();
}

void LineSplitter::Feed(std::string_view bytes) {
    if (!FStarted) {
        // The mark may arrive split over pieces: hold the first bytes until it is told.
        const std::size_t take = std::min(bytes.size(), ByteOrderMark.size() - FHead.size());
        FHead.append(bytes.substr(0, take));
        bytes.remove_prefix(take);
        // With EF in one piece and BB BF 41 in the next, the first is held, the second completes
        // the mark, and only 41 goes on as text. A first piece "ab" cannot begin the mark and is
        // released at once.
        if (FHead.size() < ByteOrderMark.size() && FHead == ByteOrderMark.substr(0, FHead.size()))
            return;
        FStarted = true;
        const std::string head = FHead == ByteOrderMark ? std::string() : FHead;
        FHead.clear();
        Append(head);
    }
    Append(bytes);
}

void LineSplitter::Append(std::string_view bytes) {
    while (!bytes.empty()) {
        // A CR ending one piece and an LF starting the next are one line end: "a\r" then "\nb"
        // gives no blank line between a and b.
        if (FAfterCR && bytes.front() == '\n')
            bytes.remove_prefix(1);
        FAfterCR = false;
        const std::size_t end = bytes.find_first_of("\r\n");
        const std::string_view part = bytes.substr(0, end);
        if (!FOverlong) {
            // FLine never grows past MaxListLineBytes + 1, so this cannot wrap below zero. At that
            // length room is 0 and further bytes are dropped until the line end.
            const std::size_t room = MaxListLineBytes + 1 - FLine.size();
            FLine.append(part.substr(0, room));
            FOverlong = part.size() > room;
        }
        if (end == std::string_view::npos)
            return;
        FAfterCR = bytes[end] == '\r';
        bytes.remove_prefix(end + 1);
        EndLine();
    }
}

void LineSplitter::EndLine() {
    // The view handed on is good only during the call, as the buffer is cleared next.
    FOnLine(FLine);
    FLine.clear();
    FOverlong = false;
}

void LineSplitter::Finish() {
    // Input that ended while still matching the start of the mark, such as a lone EF, is text
    // after all.
    if (!FStarted) {
        FStarted = true;
        Append(FHead == ByteOrderMark ? std::string() : FHead);
    }
    if (!FLine.empty() || FOverlong)
        EndLine();
}

ListRead ReadCheckList(const char* path, const std::function<bool()>& proceed) {
    ListRead result;
    const Descriptor fd(OpenRegular(path, result.Status, result.Error));
    if (fd.Get() < 0)
        return result;
    CheckList& list = result.List;
    ListTaker taker(list, path);
    LineSplitter lines([&taker](std::string_view line) { taker.Take(line); });
    std::string piece(ReadPiece, '\0');
    for (;;) {
        const ssize_t got = ::read(fd.Get(), piece.data(), piece.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            result.Status = ListReadStatus::Unreadable;
            result.Error = errno;
            result.List = CheckList();
            return result;
        }
        if (got == 0)
            break;
        lines.Feed(std::string_view(piece.data(), static_cast<std::size_t>(got)));
        if (proceed && !proceed()) {
            result.Status = ListReadStatus::Stopped;
            result.List = CheckList();
            return result;
        }
    }
    // The splitter goes first: its last line may be the bare digest itself, or the second entry
    // that rules a held one out.
    lines.Finish();
    taker.Finish();
    list.Trim();
    // A list with malformed lines alone ends as NoDigestLine but keeps their count and numbers.
    result.Status = list.Count() > 0 ? ListReadStatus::Read : ListReadStatus::NoDigestLine;
    return result;
}

// The name must not be empty, as its first character is looked at. For the list "/d/sums.md5",
// "x.txt" gives "/d/x.txt"; a list path without a slash leaves the name relative to the working
// directory.
std::string ListedPath(const std::string& listPath, std::string_view name) {
    std::string folder;
    if (name.front() != '/') {
        const std::size_t slash = listPath.rfind('/');
        if (slash != std::string::npos)
            folder = listPath.substr(0, slash + 1);
    }
    const std::string path = folder + std::string(name);
    if (name.find('\\') == std::string_view::npos || Exists(path))
        return path;
    // Only the name's own backslashes: the list's folder may hold some that are meant.
    std::string forward(name);
    std::replace(forward.begin(), forward.end(), '\\', '/');
    forward = folder + forward;
    // When neither spelling names a file, the path comes back as the list wrote it.
    return NamesAFile(forward) ? forward : path;
}

} // namespace digestcore
