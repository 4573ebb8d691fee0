/*
 * Move-only holder for a POSIX file descriptor. A move hands the number over and leaves -1 in the
 * source, move assignment closes its own descriptor first, and destruction or reset closes any
 * non-negative value.
 */
#pragma once
#include <unistd.h>
#include <utility>

namespace keln::service::posix {

// A descriptor closed with its owner; -1 holds none.
class OwnedFd {
public:
    OwnedFd() = default;
    explicit OwnedFd(int fd) : _fd(fd) {}
    ~OwnedFd() { reset(); }
    OwnedFd(OwnedFd&& other) noexcept : _fd(std::exchange(other._fd, -1)) {}
    OwnedFd& operator=(OwnedFd&& other) noexcept
    {
        if (this != &other) {
            reset();
            _fd = std::exchange(other._fd, -1);
        }
        return *this;
    }
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;

    int get() const { return _fd; }
    void reset()
    {
        if (_fd >= 0)
            ::close(_fd);
        _fd = -1;
    }

private:
    int _fd = -1;
};

} // namespace keln::service::posix
