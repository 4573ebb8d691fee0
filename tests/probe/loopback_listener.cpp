#include "loopback_listener.hpp"

#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace keln::testing {

LoopbackListener::LoopbackListener()
{
    _fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port stays 0 from the zeroed address, so bind picks a free one and getsockname reads it
    // back.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (_fd < 0 || ::bind(_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(_fd, 64) != 0 || ::getsockname(_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("cannot listen on 127.0.0.1");
    _port = ntohs(address.sin_port);
}

LoopbackListener::~LoopbackListener()
{
    if (_fd >= 0)
        ::close(_fd);
}

std::uint16_t LoopbackListener::closedPort()
{
    // The listener is destroyed on return, closing its socket, so the returned port was just in
    // use and now has nobody listening.
    LoopbackListener freed;
    return freed.port();
}

} // namespace keln::testing
