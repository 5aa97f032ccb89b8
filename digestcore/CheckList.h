// A digest list read back for checking: its MD5 lines, in order, held compactly (the names in
// one block, the digests as bytes), so that a list of a million lines is not held twice. Read
// as a stream in pieces, with a say after each piece, so the caller can keep a window alive.
// Standard C++ and POSIX only.
#pragma once

#include "ListParser.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace digestcore {

class CheckList {
public:
    std::size_t Count() const { return FEntries.size(); }
    std::string_view Name(std::size_t index) const;
    const std::array<unsigned char, 16>& Digest(std::size_t index) const {
        return FEntries.at(index).Digest;
    }
    // Lines that were neither MD5 lines, blank nor comments.
    std::size_t Malformed() const { return FMalformed; }

    void Add(const ListEntry& entry);
    void CountMalformed() { ++FMalformed; }
    // Gives back what growing left unused.
    void Trim();

private:
    struct Entry {
        std::uint64_t Offset;
        std::uint32_t Length;
        std::array<unsigned char, 16> Digest;
    };
    std::string FNames;
    std::vector<Entry> FEntries;
    std::size_t FMalformed = 0;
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

enum class ListReadStatus { Read, NotRegular, Unreadable, NoMd5Line, Stopped };

struct ListRead {
    ListReadStatus Status = ListReadStatus::Unreadable;
    int Error = 0; // errno, for Unreadable
    CheckList List;
};

// Reads the list at `path` (links followed), which must be a regular file; opened so that the
// open changes nothing, as a file to digest is. `proceed` runs after every piece read; false
// stops the reading.
ListRead ReadCheckList(const char* path, const std::function<bool()>& proceed);

// The file a list's name stands for: an absolute name as it stands, any other in the list's own
// folder. A name with backslashes that names nothing as written is taken with '/' for them, as
// in a list written on Windows, when that names something.
std::string ListedPath(const std::string& listPath, std::string_view name);

} // namespace digestcore
