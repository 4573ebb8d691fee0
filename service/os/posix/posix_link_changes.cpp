#include "posix_link_changes.hpp"

#include <cerrno>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>

namespace keln::service::posix {

namespace {
// Beyond this many notices in one ask the rest wait for the next; the answer is yes either way.
constexpr int drainLimit = 1024;
} // namespace

NetlinkLinkChanges::NetlinkLinkChanges()
    : _socket(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE))
{
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = RTMGRP_LINK;
    if (_socket.get() >= 0 && ::bind(_socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        _socket.reset();
}

bool NetlinkLinkChanges::changedSinceLastAsked()
{
    if (_socket.get() < 0)
        return true;
    bool changed = false;
    // Only that a notice came matters, not what it says: MSG_TRUNC drops each whole.
    char scratch[1];
    for (int read = 0; read < drainLimit; ++read) {
        if (::recv(_socket.get(), scratch, sizeof scratch, MSG_DONTWAIT | MSG_TRUNC) >= 0) {
            changed = true;
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return changed;
        if (errno == EINTR)
            continue;
        if (errno == ENOBUFS) { // notices were lost
            changed = true;
            continue;
        }
        _socket.reset();
        return true;
    }
    return true;
}

} // namespace keln::service::posix
