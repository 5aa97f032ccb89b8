// The one owner of a descriptor in os/: whatever opens one hands it to a TFd, so every path out
// of a function closes it.
#pragma once

namespace os {

// An open descriptor, closed with the object.
class TFd {
public:
    TFd() = default;
    explicit TFd(int fd) : FFd(fd) {}
    TFd(TFd&& other) noexcept : FFd(other.Release()) {}
    TFd& operator=(TFd&& other) noexcept;
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    ~TFd();

    int Get() const { return FFd; }
    bool Valid() const { return FFd >= 0; }
    int Release();

private:
    int FFd = -1;
};

} // namespace os
