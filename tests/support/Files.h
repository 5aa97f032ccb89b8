// Files for tests: a private folder that goes with the test, and whole files written and read.
// Paths are bytes here as in the program: a name need not be valid UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Reproducible pseudo-random bytes; different seeds give unrelated contents.
std::string RandomBytes(std::size_t size, std::uint32_t seed);

// What `find root -type f | LC_ALL=C sort` lists, each path whole whatever bytes it holds.
std::vector<std::string> FindFiles(const std::string& root);

// Creates or truncates the file at `path` (mode 0644 less the umask) and writes `bytes`; false
// when any step fails.
bool WriteBytes(const std::string& path, std::string_view bytes);
// The file's bytes; "<missing>" when it cannot be read.
std::string ReadBytes(const std::string& path);

// A fresh folder under $TMPDIR (or /tmp), removed with all it holds when the object goes,
// whatever the names' bytes and whatever modes the test left on what it holds.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    bool IsValid() const { return !FPath.empty(); }
    // The folder itself, and a name in it.
    const std::string& Path() const { return FPath; }
    std::string Path(const std::string& name) const { return FPath + "/" + name; }
    const std::string& Root() const { return FPath; }
    // Writes `bytes` under `name`, making the folders it names first, and returns its path; a
    // failure fails the test.
    std::string Write(const std::string& name, std::string_view bytes) const;
    std::string Write(const std::string& name, const char* bytes) const {
        return Write(name, std::string_view(bytes));
    }
    // Makes the folder `name` and those above it; returns its path.
    std::string MakeFolder(const std::string& name) const;

private:
    std::string FPath;
};

// The user's own folder (XDG_RUNTIME_DIR) pointed at `folder` for the life of the object, and
// put back as it was afterwards.
class ScopedRuntimeFolder {
public:
    explicit ScopedRuntimeFolder(const std::string& folder);
    ~ScopedRuntimeFolder();
    ScopedRuntimeFolder(const ScopedRuntimeFolder&) = delete;
    ScopedRuntimeFolder& operator=(const ScopedRuntimeFolder&) = delete;

private:
    std::optional<std::string> FSaved;
};
