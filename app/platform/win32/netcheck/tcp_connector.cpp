/*
 * Tests whether a TCP connection to a host and port can be made within a time limit. connect
 * resolves the name with GetAddrInfoW and then tries each address in turn. Each try is a
 * non-blocking connect that select waits on, and all tries share one deadline. Winsock is started
 * once per process and this code never cleans it up. Each socket is closed as soon as its outcome
 * is known. The outcome is connected, timed out, lookup failed, or a socket error with its code.
 */
#include "netcheck/tcp_connector.hpp"

#include <memory>
#include <string>

#include <winsock2.h>
#include <ws2tcpip.h>

namespace keln {
namespace {

using Clock = std::chrono::steady_clock;

// Holds whether WSAStartup accepted version 2.2.
struct WinsockSession {
    bool ready;
    WinsockSession()
    {
        WSADATA data;
        ready = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }
};

bool winsockReady()
{
    // A function-local static is built once, thread-safely, on first use; a failed start is cached
    // too and is never retried.
    static const WinsockSession session;
    return session.ready;
}

TcpConnectOutcome socketError(int code)
{
    return {TcpConnectOutcome::Kind::socketError, code, "winsock error " + std::to_string(code)};
}

// Closes the socket on every return from attempt, a successful connect included, since only
// reachability is wanted.
struct SocketCloser {
    SOCKET s;
    ~SocketCloser() { ::closesocket(s); }
};

TcpConnectOutcome attempt(const ADDRINFOW& address, Clock::time_point deadline)
{
    const SOCKET s = ::socket(address.ai_family, address.ai_socktype, address.ai_protocol);
    if (s == INVALID_SOCKET)
        return socketError(::WSAGetLastError());
    SocketCloser closer{s};
    u_long nonBlocking = 1;
    if (::ioctlsocket(s, FIONBIO, &nonBlocking) != 0)
        return socketError(::WSAGetLastError());
    // A non-blocking connect can finish at once, for example to a local address; otherwise
    // WSAEWOULDBLOCK means it is still in progress.
    if (::connect(s, address.ai_addr, int(address.ai_addrlen)) == 0)
        return {TcpConnectOutcome::Kind::connected, std::nullopt, "connected"};
    const int started = ::WSAGetLastError();
    if (started != WSAEWOULDBLOCK)
        return socketError(started);
    // Earlier addresses may already have used the shared time, so this attempt gets only what is
    // left.
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
    if (left <= 0)
        return {TcpConnectOutcome::Kind::timedOut, std::nullopt, "timed out"};
    // A failed connect shows in the exception set, a made one in the write set.
    fd_set writable;
    fd_set failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(s, &writable);
    FD_SET(s, &failed);
    // Example: 1,250,000 µs left becomes 1 second and 250,000 microseconds.
    timeval wait{long(left / 1000000), long(left % 1000000)};
    // Winsock ignores the first argument of select.
    const int ready = ::select(0, nullptr, &writable, &failed, &wait);
    if (ready == SOCKET_ERROR)
        return socketError(::WSAGetLastError());
    if (ready == 0)
        return {TcpConnectOutcome::Kind::timedOut, std::nullopt, "timed out"};
    int error = 0;
    int length = sizeof error;
    if (::getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) != 0)
        return socketError(::WSAGetLastError());
    // The failed set can be marked while SO_ERROR reads 0; that case is reported as a refused
    // connection.
    if (error != 0 || FD_ISSET(s, &failed))
        return socketError(error != 0 ? error : WSAECONNREFUSED);
    return {TcpConnectOutcome::Kind::connected, std::nullopt, "connected"};
}

std::wstring widen(std::string_view s)
{
    if (s.empty())
        return {};
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), nullptr, 0);
    // Counts first, then converts; text that yields no characters becomes an empty name.
    std::wstring out(std::size_t(n > 0 ? n : 0), L'\0');
    if (n > 0)
        ::MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), out.data(), n);
    return out;
}

} // namespace

TcpConnectOutcome TcpConnector::connect(std::string_view host, std::uint16_t port, std::chrono::milliseconds limit)
{
    if (!winsockReady())
        return socketError(::WSAGetLastError());
    ADDRINFOW hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    ADDRINFOW* found = nullptr;
    const std::wstring name = widen(host);
    const std::wstring service = std::to_wstring(port);
    // The lookup's own return code is kept in the outcome.
    if (const int code = ::GetAddrInfoW(name.c_str(), service.c_str(), &hints, &found); code != 0) {
        return {TcpConnectOutcome::Kind::resolveFailed, code, "host lookup failed"};
    }
    // Frees the resolved list on every return from connect.
    std::unique_ptr<ADDRINFOW, decltype(&::FreeAddrInfoW)> addresses(found, ::FreeAddrInfoW);
    const auto deadline = Clock::now() + limit;
    // Stays the answer only when the lookup returned no addresses.
    TcpConnectOutcome last{TcpConnectOutcome::Kind::timedOut, std::nullopt, "timed out"};
    for (const ADDRINFOW* a = addresses.get(); a != nullptr; a = a->ai_next) {
        last = attempt(*a, deadline);
        // A timeout ends the search because the deadline is shared and later addresses would have
        // no time left. A socket error such as a refusal moves on to the next address. When every
        // address fails, the last error is returned.
        if (last.kind == TcpConnectOutcome::Kind::connected || last.kind == TcpConnectOutcome::Kind::timedOut)
            return last;
    }
    return last;
}

} // namespace keln
