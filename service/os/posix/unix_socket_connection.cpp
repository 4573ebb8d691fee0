#include "unix_socket_connection.hpp"

#include "posix_peer_identity.hpp"

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace keln::service::posix {

namespace {

// Newer kernels hand out a descriptor of the very process that connected;
// older ones (Debian 12's) only its id, which is pinned at once.
constexpr int peerPidfdOption = 77; // SO_PEERPIDFD

bool ended(int pidfd)
{
    pollfd p{pidfd, POLLIN, 0};
    return ::poll(&p, 1, 0) != 0;
}

ssize_t receive(int fd, char* into, std::size_t limit, int flags)
{
    ssize_t n;
    do {
        n = ::recv(fd, into, limit, flags);
    } while (n < 0 && errno == EINTR);
    return n;
}

} // namespace

UnixSocketConnection::UnixSocketConnection(int fd) : _fd(fd)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(_fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || credentials.pid <= 0)
        return;
    _pid = credentials.pid;
    size = sizeof _pidfd;
    if (::getsockopt(_fd, SOL_SOCKET, peerPidfdOption, &_pidfd, &size) != 0)
        _pidfd = int(::syscall(SYS_pidfd_open, _pid, 0));
}

UnixSocketConnection::~UnixSocketConnection()
{
    if (_pidfd >= 0)
        ::close(_pidfd);
    // The service holds the only copy (engines are started without it), so
    // the client sees the end exactly when it is closed.
    ::close(_fd);
}

PipeConnection::ReadResult UnixSocketConnection::read(std::string& buffer, std::size_t limit,
                                                      std::chrono::milliseconds timeout)
{
    const std::size_t before = buffer.size();
    buffer.resize(before + limit);
    // A client's request has mostly arrived by the time it is read, so the
    // wait is only for one that has not.
    ssize_t n = receive(_fd, buffer.data() + before, limit, MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        pollfd p{_fd, POLLIN, 0};
        int r;
        do {
            r = ::poll(&p, 1, int(timeout.count()));
        } while (r < 0 && errno == EINTR);
        if (r <= 0) {
            buffer.resize(before);
            return r == 0 ? ReadResult::timedOut : ReadResult::ended;
        }
        n = receive(_fd, buffer.data() + before, limit, 0);
    }
    buffer.resize(before + std::size_t(n > 0 ? n : 0));
    return n > 0 ? ReadResult::data : ReadResult::ended;
}

void UnixSocketConnection::write(std::string_view bytes, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!bytes.empty()) {
        const ssize_t n = ::send(_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            bytes.remove_prefix(std::size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd p{_fd, POLLOUT, 0};
            if (left.count() > 0 && ::poll(&p, 1, int(left.count())) > 0)
                continue;
        }
        return; // client gone or too slow: the command's effects stay
    }
}

std::optional<FileIdentity> UnixSocketConnection::peerExecutable()
{
    // While the held process has not ended its id names nobody else, so
    // what /proc showed under it before it was seen still running is that
    // process.
    if (_pidfd < 0)
        return std::nullopt;
    const auto executable = processExecutable(_pid);
    if (ended(_pidfd))
        return std::nullopt;
    return executable;
}

} // namespace keln::service::posix
