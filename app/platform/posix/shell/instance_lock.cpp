/*
 * Claims a single-instance lock with a non-blocking POSIX write lock on the first byte of a lock
 * file. It reports acquired, held elsewhere, or failed with the error text.
 */
#include "shell/instance_lock.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace keln {

InstanceLock InstanceLock::claim(const std::filesystem::path& file)
{
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return {Outcome::failed, file.string() + ": " + std::strerror(errno)};
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = 0;
    range.l_len = 1;
    // The lock lasts until the process exits; POSIX record locks also drop when the process closes
    // any descriptor for this file.
    if (::fcntl(fd, F_SETLK, &range) == 0)
        return {Outcome::acquired, {}}; // the descriptor stays open on purpose
    const int error = errno;
    ::close(fd);
    if (error == EACCES || error == EAGAIN)
        return {Outcome::heldElsewhere, {}};
    return {Outcome::failed, file.string() + ": " + std::strerror(error)};
}

} // namespace keln
