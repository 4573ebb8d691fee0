/*
 * Connects the client to the service over a Unix stream socket and wraps the connection as a
 * PipeChannel. open retries with a fresh non-blocking socket every 25 ms. It gives up after a
 * one-second grace while the socket is missing or refusing, or after three seconds of a full
 * backlog, throwing PipeError with notRunning or notResponding. Once connected it checks the
 * server's uid against the trusted list, makes the socket blocking and hands it to SocketChannel,
 * which closes it.
 */
#include "unix_socket_transport.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace keln {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Between two server instances the socket may briefly refuse connections.
constexpr auto missingGrace = 1000ms;
// How long a full backlog may keep us waiting, like a busy pipe.
constexpr auto busyWait = 3000ms;
constexpr auto retryPause = 25ms;

class SocketChannel : public PipeChannel {
public:
    explicit SocketChannel(int fd) : _fd(fd) {}
    ~SocketChannel() override { ::close(_fd); }
    SocketChannel(const SocketChannel&) = delete;
    SocketChannel& operator=(const SocketChannel&) = delete;

    std::size_t writeSome(std::string_view bytes) override
    {
        for (;;) {
            // MSG_NOSIGNAL turns a send to a closed peer into an error instead of SIGPIPE; errors
            // and a zero send both come back as 0 bytes.
            const ssize_t n = ::send(_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            return n > 0 ? std::size_t(n) : 0;
        }
    }

    std::size_t readSome(char* buffer, std::size_t capacity) override
    {
        // End of stream and errors both read as 0, so callers see a closed channel either way.
        for (;;) {
            const ssize_t n = ::recv(_fd, buffer, capacity, 0);
            if (n < 0 && errno == EINTR)
                continue;
            return n > 0 ? std::size_t(n) : 0;
        }
    }

private:
    int _fd;
};

class Descriptor {
public:
    explicit Descriptor(int fd) : _fd(fd) {}
    ~Descriptor() { if (_fd >= 0) ::close(_fd); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return _fd; }
    // Gives up ownership so the destructor leaves the descriptor to the channel.
    int release() { return std::exchange(_fd, -1); }

private:
    int _fd;
};

} // namespace

UnixSocketTransport::UnixSocketTransport(std::string path)
    : UnixSocketTransport(std::move(path), {0, ::getuid()})
{
}

UnixSocketTransport::UnixSocketTransport(std::string path, std::vector<uid_t> trustedUids)
    : _path(std::move(path)), _trustedUids(std::move(trustedUids))
{
}

std::unique_ptr<PipeChannel> UnixSocketTransport::open()
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path keeps a terminating zero from the zero-initialised address, so the longest accepted
    // path is sizeof(sun_path) - 1 characters.
    if (_path.empty() || _path.size() >= sizeof(address.sun_path))
        throw PipeError(PipeFailure::notRunning, "endpoint path unusable");
    std::memcpy(address.sun_path, _path.data(), _path.size());

    const auto missingDeadline = Clock::now() + missingGrace;
    std::optional<Clock::time_point> busyDeadline;
    for (;;) {
        // Non-blocking so that a full backlog shows as EAGAIN instead of a hang.
        Descriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        if (fd.get() < 0)
            throw PipeError(PipeFailure::notRunning, "socket failed");
        if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
            ucred peer{};
            socklen_t size = sizeof(peer);
            // SO_PEERCRED gives the credentials the server had when it set up its socket; a server
            // under any untrusted uid is treated as not running.
            if (::getsockopt(fd.get(), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof(peer)
                || std::find(_trustedUids.begin(), _trustedUids.end(), peer.uid) == _trustedUids.end())
                throw PipeError(PipeFailure::notRunning, "server runs as an untrusted account");
            const int flags = ::fcntl(fd.get(), F_GETFL);
            // Back to blocking so SocketChannel's send and recv wait instead of failing with
            // EAGAIN.
            if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
                throw PipeError(PipeFailure::notRunning, "fcntl failed");
            return std::make_unique<SocketChannel>(fd.release());
        }
        const int error = errno;
        const auto now = Clock::now();
        // Missing or refused: retried until one second after the first attempt, which with the 25
        // ms pause is about forty tries.
        if (error == ENOENT || error == ECONNREFUSED) {
            if (now >= missingDeadline)
                throw PipeError(PipeFailure::notRunning, "no server");
        } else if (error == EAGAIN) {
            // The busy window starts at the first EAGAIN, not at the first attempt.
            if (!busyDeadline)
                busyDeadline = now + busyWait;
            else if (now >= *busyDeadline)
                throw PipeError(PipeFailure::notResponding, "server busy");
        } else if (error != EINTR) {
            // EINTR falls through to the pause and retries without moving either deadline.
            throw PipeError(PipeFailure::notRunning, "connect failed");
        }
        std::this_thread::sleep_for(retryPause);
    }
}

std::unique_ptr<PipeTransport> makeServiceTransport()
{
    // A non-empty KELN_SERVICE_ENDPOINT overrides the default path; an empty value counts as
    // unset.
    const char* endpoint = std::getenv("KELN_SERVICE_ENDPOINT");
    return std::make_unique<UnixSocketTransport>(
        endpoint && *endpoint ? std::string(endpoint) : std::string("/run/kelnvpn/KelnVpnService.sock"));
}

} // namespace keln
