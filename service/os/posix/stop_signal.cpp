/*
 * A pipe whose read end turns readable at the first raise and stays readable, because no call here
 * ever drains it.
 */
#include "stop_signal.hpp"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace keln::service::posix {

StopSignal::StopSignal()
{
    int fds[2];
    // If the pipe cannot be made, both ends stay -1 and wait then reports false.
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        _read = fds[0];
        _write = fds[1];
    }
}

StopSignal::~StopSignal()
{
    ::close(_read);
    ::close(_write);
}

void StopSignal::raise()
{
    const char byte = 1;
    [[maybe_unused]] const auto n = ::write(_write, &byte, 1);
}

bool StopSignal::wait(int timeoutMs) const
{
    pollfd p{_read, POLLIN, 0};
    int r;
    do {
        // An interrupted poll restarts with the full timeout.
        r = ::poll(&p, 1, timeoutMs);
    } while (r < 0 && errno == EINTR);
    return r > 0;
}

bool StopSignal::raised() const { return wait(0); }

} // namespace keln::service::posix
