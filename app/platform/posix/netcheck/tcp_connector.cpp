/*
 * Tries a TCP connection to a host and port within one time limit and reports how it ended:
 * connected, a socket error with its errno and lower-cased text, a failed lookup, or timed out.
 * The name is resolved for every address family, and each address is tried in order with a
 * non-blocking socket polled for writability. All addresses share one deadline, so the limit
 * covers the whole connect rather than each address. Each socket is closed as soon as its attempt
 * ends, connected or not.
 */
#include "netcheck/tcp_connector.hpp"

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace keln {
namespace {

using Clock = std::chrono::steady_clock;

std::string lowerCase(std::string s)
{
    for (auto& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

TcpConnectOutcome socketError(int code)
{
    return {TcpConnectOutcome::Kind::socketError, code, lowerCase(std::strerror(code))};
}

struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
};

// One address: connected, an error, or the deadline passing.
TcpConnectOutcome attempt(const addrinfo& address, Clock::time_point deadline)
{
    // Non-blocking so connect returns EINPROGRESS at once and poll can bound the wait.
    const int fd = ::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address.ai_protocol);
    if (fd < 0)
        return socketError(errno);
    FdCloser closer{fd};
    if (::connect(fd, address.ai_addr, address.ai_addrlen) == 0)
        return {TcpConnectOutcome::Kind::connected, std::nullopt, "connected"};
    if (errno != EINPROGRESS)
        return socketError(errno);
    for (;;) {
        // Recomputed each round so an EINTR or an early wakeup cannot stretch the wait past the
        // shared deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return {TcpConnectOutcome::Kind::timedOut, std::nullopt, "timed out"};
        pollfd p{fd, POLLOUT, 0};
        const int ready = ::poll(&p, 1, int(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return socketError(errno);
        if (ready == 0)
            continue;
        int error = 0;
        socklen_t length = sizeof error;
        // Writability only means the attempt finished; SO_ERROR tells whether it succeeded, e.g.
        // ECONNREFUSED.
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
            return socketError(errno);
        if (error != 0)
            return socketError(error);
        return {TcpConnectOutcome::Kind::connected, std::nullopt, "connected"};
    }
}

} // namespace

TcpConnectOutcome TcpConnector::connect(std::string_view host, std::uint16_t port, std::chrono::milliseconds limit)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string name(host);
    const std::string service = std::to_string(port);
    const int status = ::getaddrinfo(name.c_str(), service.c_str(), &hints, &found);
    if (status != 0) {
        std::optional<int> code;
        if (status == EAI_SYSTEM)
            code = errno;
        return {TcpConnectOutcome::Kind::resolveFailed, code, "host lookup failed: " + lowerCase(::gai_strerror(status))};
    }
    std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> addresses(found, ::freeaddrinfo);
    const auto deadline = Clock::now() + limit;
    TcpConnectOutcome last{TcpConnectOutcome::Kind::timedOut, std::nullopt, "timed out"};
    for (const addrinfo* a = addresses.get(); a != nullptr; a = a->ai_next) {
        last = attempt(*a, deadline);
        // A socket error moves on to the next address, while a timeout stops because the deadline
        // is shared by all. If every address fails, the last error is returned.
        if (last.kind == TcpConnectOutcome::Kind::connected || last.kind == TcpConnectOutcome::Kind::timedOut)
            return last;
    }
    return last;
}

} // namespace keln
