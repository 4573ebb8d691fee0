/*
 * Runs a Unix-socket listener whose thread accepts one connection per scripted reply, in order,
 * records each request and writes that reply's pieces. finish joins the thread and returns the
 * requests. The destructor shuts the listener down to wake a thread still waiting in accept.
 */
#include "scripted_socket_peer.hpp"

#include <cstring>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace keln::testing {

ScriptedSocketPeer::ScriptedSocketPeer(std::string path, std::vector<Reply> replies)
    : _path(std::move(path)), _replies(std::move(replies))
{
    ::unlink(_path.c_str());
    _listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copies at most one byte less than the path field; the zeroed address keeps the last byte as
    // the terminator, and a longer path is truncated.
    std::strncpy(address.sun_path, _path.c_str(), sizeof(address.sun_path) - 1);
    if (_listener < 0 || ::bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0
        || ::listen(_listener, 8) != 0)
        throw std::runtime_error("scripted peer cannot listen on " + _path);
    _thread = std::thread([this] { serve(); });
}

ScriptedSocketPeer::~ScriptedSocketPeer()
{
    if (_thread.joinable()) {
        ::shutdown(_listener, SHUT_RDWR);
        _thread.join();
    }
    ::close(_listener);
    ::unlink(_path.c_str());
}

std::vector<std::string> ScriptedSocketPeer::finish()
{
    if (_thread.joinable())
        _thread.join();
    return _requests;
}

void ScriptedSocketPeer::serve()
{
    for (const Reply& reply : _replies) {
        const int client = ::accept4(_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            return;
        std::string request;
        char buffer[4096];
        // When readRequest is false, the request stays empty and is still recorded.
        while (reply.readRequest && request.find('\n') == std::string::npos) {
            const ssize_t n = ::read(client, buffer, sizeof(buffer));
            if (n <= 0)
                break;
            request.append(buffer, std::size_t(n));
        }
        _requests.push_back(request);
        if (reply.beforeReply)
            reply.beforeReply();
        // MSG_NOSIGNAL turns a peer that already closed into a short send instead of SIGPIPE, and
        // the remaining pieces are skipped.
        for (const std::string& piece : reply.pieces)
            if (::send(client, piece.data(), piece.size(), MSG_NOSIGNAL) != ssize_t(piece.size()))
                break;
        ::close(client);
    }
}

} // namespace keln::testing
