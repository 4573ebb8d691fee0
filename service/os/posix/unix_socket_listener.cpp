/*
 * Binds a listening Unix socket at a path and hands out one accepted connection per accept call.
 * bind creates the parent directory, removes an existing socket file only when a connection to it
 * is refused, then binds, sets the mode and listens. accept retries the bind after an earlier
 * failure and waits on the socket and the optional StopSignal together.
 */
#include "unix_socket_listener.hpp"

#include "stop_signal.hpp"
#include "unix_socket_connection.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace keln::service::posix {

namespace {

constexpr int createFailurePauseMs = 1000;
constexpr int acceptFailurePauseMs = 200;
constexpr int backlog = 16;

bool fillAddress(const std::string& path, sockaddr_un& address)
{
    address = {};
    address.sun_family = AF_UNIX;
    // The path and its terminator must fit in sun_path, which holds 108 bytes on Linux, so at most
    // 107 characters.
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// A socket file nobody answers on is left from an earlier run.
bool isStaleSocket(const std::string& path, const sockaddr_un& address)
{
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0)
        return false;
    if (!S_ISSOCK(st.st_mode))
        return false;
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return false;
    const bool answered = ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    // Only ECONNREFUSED marks a file as stale; a live server answers, and any other error leaves
    // the file in place.
    const bool refused = !answered && errno == ECONNREFUSED;
    ::close(probe);
    return refused;
}

} // namespace

UnixSocketListener::UnixSocketListener(std::string path, mode_t mode, const StopSignal* stop)
    : _path(std::move(path)), _mode(mode), _stop(stop)
{
    // Bound at once, so that clients can connect as soon as the service says it runs.
    bind();
}

UnixSocketListener::~UnixSocketListener()
{
    if (_fd >= 0) {
        ::close(_fd);
        ::unlink(_path.c_str());
    }
}

bool UnixSocketListener::bind()
{
    sockaddr_un address;
    if (!fillAddress(_path, address))
        return false;
    std::error_code ec;
    const auto parent = std::filesystem::path(_path).parent_path();
    if (!parent.empty() && !std::filesystem::exists(parent, ec)) {
        std::filesystem::create_directories(parent, ec);
        ::chmod(parent.c_str(), 0755);
    }
    if (isStaleSocket(_path, address))
        ::unlink(_path.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // chmod after bind sets the exact mode whatever the umask; on any failure the socket is closed
    // and a later accept retries.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || ::chmod(_path.c_str(), _mode) != 0 || ::listen(fd, backlog) != 0) {
        ::close(fd);
        return false;
    }
    _fd = fd;
    return true;
}

void UnixSocketListener::pause(int ms) const
{
    if (_stop)
        _stop->wait(ms);
    else
        ::poll(nullptr, 0, ms);
}

bool UnixSocketListener::stopped() const { return _stop && _stop->raised(); }

std::unique_ptr<PipeConnection> UnixSocketListener::accept()
{
    if (_fd < 0 && !bind()) {
        pause(createFailurePauseMs);
        return nullptr;
    }
    // With no StopSignal the second entry has fd -1, which poll ignores, so only the socket is
    // waited on.
    pollfd p[2] = {{_fd, POLLIN, 0}, {_stop ? _stop->fd() : -1, POLLIN, 0}};
    int r;
    do {
        r = ::poll(p, 2, -1);
    } while (r < 0 && errno == EINTR);
    // Checked after waking, so a stop wins over a client that connected at the same moment.
    if (stopped())
        return nullptr;
    const int client = ::accept4(_fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) {
        // The pause keeps a lasting accept error from spinning the loop.
        pause(acceptFailurePauseMs);
        return nullptr;
    }
    return std::make_unique<UnixSocketConnection>(client);
}

} // namespace keln::service::posix
