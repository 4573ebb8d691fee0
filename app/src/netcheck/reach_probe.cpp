/*
 * Runs one timed TCP connect through TcpConnector and either classifies the outcome for the log or
 * returns just the connect time.
 */
#include "netcheck/reach_probe.hpp"

#include "netcheck/tcp_connector.hpp"

namespace keln {
namespace {

std::int64_t millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

ReachResult ReachProbe::inspect(std::string_view host, int port, std::chrono::milliseconds limit)
{
    const auto start = std::chrono::steady_clock::now();
    if (host.empty())
        return {Reach::unresolved, "empty host", 0, std::nullopt};
    // Out-of-range ports never reach the connector and report blocked with "socket error" and 0
    // ms; this check also keeps the cast to uint16_t lossless.
    if (port < 1 || port > 65535)
        return {Reach::blocked, "socket error", 0, std::nullopt};
    const auto outcome = TcpConnector::connect(host, std::uint16_t(port), limit);
    return ReachResult::fromOutcome(outcome, millisecondsSince(start));
}

int ReachProbe::tcpLatency(std::string_view host, int port, std::chrono::milliseconds limit)
{
    const auto start = std::chrono::steady_clock::now();
    if (host.empty() || port < 1 || port > 65535)
        return -1;
    const auto outcome = TcpConnector::connect(host, std::uint16_t(port), limit);
    // Every other kind, timeout included, becomes -1; on success the time spans the whole connect
    // call measured from before validation.
    if (outcome.kind != TcpConnectOutcome::Kind::connected)
        return -1;
    return int(millisecondsSince(start));
}

} // namespace keln
