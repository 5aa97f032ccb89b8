// A digest list read back for checking: its digest lines, in order, held compactly (the names
// in one block, the digests as bytes: an MD5 digest within its entry, longer ones in a block of
// their own), so that a list of a million lines is not held twice. Read as a stream in pieces,
// with a say after each piece, so the caller can keep a window alive. Standard C++ and POSIX
// only.
#pragma once

#include "ListParser.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace digestcore {

class CheckList {
public:
    std::size_t Count() const { return FEntries.size(); }
    std::string_view Name(std::size_t index) const;
    // The digest's bytes, as many as its algorithm gives.
    std::span<const unsigned char> Digest(std::size_t index) const;
    // What the file is hashed in: one algorithm, or SHA-512 and BLAKE2b both for a digest of
    // 128 digits that neither its line nor the list's name told.
    Algorithms Kinds(std::size_t index) const;
    // Lines that were neither digest lines, blank, comments nor armour; the numbers (from 1) of
    // the first MaxMalformedKept of them.
    static constexpr std::size_t MaxMalformedKept = 5;
    std::size_t Malformed() const { return FMalformed; }
    const std::vector<std::size_t>& MalformedLines() const { return FMalformedLines; }

    // `entry` with its Kinds as they are to be checked.
    void Add(const ListEntry& entry);
    void CountMalformed(std::size_t lineNumber);
    // Gives back what growing left unused.
    void Trim();

private:
    // 32 bytes, as many as an MD5 list held before longer digests came: an MD5 digest lies in
    // `Digest`, a longer one in FLongDigests from the offset `Digest` holds.
    struct Entry {
        std::uint64_t Offset;
        std::uint32_t Length;
        unsigned char First;  // Algorithm
        unsigned char Second; // Algorithm + 1, or 0 for none
        std::array<unsigned char, 16> Digest;
    };
    static_assert(sizeof(Entry) <= 32, "an MD5 line costs no more than it did");
    std::string FNames;
    std::vector<Entry> FEntries;
    std::vector<unsigned char> FLongDigests;
    std::size_t FMalformed = 0;
    std::vector<std::size_t> FMalformedLines;
};

// Splits bytes into lines at LF, CR LF or CR, a piece at a time; a UTF-8 byte-order mark at the
// very start is dropped. A line longer than MaxListLineBytes is handed on as one byte too many
// and its rest discarded, so no line costs more memory than that.
class LineSplitter {
public:
    explicit LineSplitter(std::function<void(std::string_view line)> onLine)
        : FOnLine(std::move(onLine)) {}
    void Feed(std::string_view bytes);
    // The last line, when the list does not end with a line end.
    void Finish();

private:
    void Append(std::string_view bytes);
    void EndLine();
    std::function<void(std::string_view)> FOnLine;
    std::string FLine;
    bool FOverlong = false;
    bool FAfterCR = false;
    bool FStarted = false;
    std::string FHead; // the first bytes, until they tell whether a byte-order mark stands there
};

enum class ListReadStatus { Read, NotRegular, Unreadable, NoDigestLine, Stopped };

struct ListRead {
    ListReadStatus Status = ListReadStatus::Unreadable;
    int Error = 0; // errno, for Unreadable
    CheckList List;
};

// Reads the list at `path` (links followed), which must be a regular file; opened so that the
// open changes nothing, as a file to digest is. A list whose only entry is a bare digest and
// whose name tells the file (BareDigestTarget) holds that file's entry. `proceed` runs after
// every piece read; false stops the reading.
ListRead ReadCheckList(const char* path, const std::function<bool()>& proceed);

// The file a list's name stands for: an absolute name as it stands, any other in the list's own
// folder. A name with backslashes that names nothing as written is taken with '/' for them, as
// in a list written on Windows, when that names something.
std::string ListedPath(const std::string& listPath, std::string_view name);

} // namespace digestcore
