/*
 * Talks to the service over its Unix socket: one shared routine connects, sends every byte of the
 * request and gathers the reply, and the two public functions differ only in when it stops
 * reading. A failed connect gives an empty string, and each wait for data is capped at 30 seconds.
 */
#include "service_client.hpp"

#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace keln::service::test {

namespace {

std::string exchange(const std::string& endpoint, std::string_view bytes, bool untilClosed)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The address is zeroed first and at most size − 1 bytes are copied, so the path stays
    // NUL-terminated even when the endpoint is too long.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, endpoint.c_str(), sizeof address.sun_path - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return {};
    }
    while (!bytes.empty()) {
        // send may take only part of the buffer, so the loop sends the rest. MSG_NOSIGNAL makes a
        // peer that has closed return an error instead of raising SIGPIPE.
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0)
            break;
        bytes.remove_prefix(std::size_t(n));
    }
    std::string reply;
    char chunk[4096];
    while (true) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 30000) <= 0)
            break;
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            break;
        reply.append(chunk, std::size_t(n));
        // Only the newest chunk is searched for LF. In until-closed mode, reading goes on until
        // recv returns 0 or poll times out.
        if (!untilClosed && std::memchr(chunk, '\n', std::size_t(n)))
            break;
    }
    ::close(fd);
    return reply;
}

} // namespace

std::string sendRequest(const std::string& endpoint, std::string_view bytes)
{
    return exchange(endpoint, bytes, false);
}

std::string sendRequestAndAwaitClose(const std::string& endpoint, std::string_view bytes)
{
    return exchange(endpoint, bytes, true);
}

} // namespace keln::service::test
