// The one owner of a file descriptor: it is closed when its owner goes, on every way out of a
// scope, exceptions included.
#pragma once
#include <utility>

class TFdCloser {
public:
    explicit TFdCloser(int fd = -1) noexcept : fd_(fd) {}
    ~TFdCloser() { Reset(); }
    TFdCloser(TFdCloser&& other) noexcept : fd_(other.Release()) {}
    TFdCloser& operator=(TFdCloser&& other) noexcept
    {
        if (this != &other)
            Reset(other.Release());
        return *this;
    }
    TFdCloser(const TFdCloser&) = delete;
    TFdCloser& operator=(const TFdCloser&) = delete;

    int Get() const noexcept { return fd_; }
    // Gives the descriptor up without closing it.
    int Release() noexcept { return std::exchange(fd_, -1); }
    // Closes the one held, if any, and holds fd instead; errno stays as it was, for a caller
    // that reads it after a failed call. What close answers is not asked: a writer syncs its
    // content before, and a reader has read it.
    void Reset(int fd = -1) noexcept;

private:
    int fd_;
};
