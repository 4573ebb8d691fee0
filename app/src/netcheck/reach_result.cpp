/*
 * Maps a TcpConnector outcome onto the three Reach states with a short detail word for the
 * diagnostic log. DNS trouble is recognised by kind, by a Winsock host-not-found code or by
 * "lookup" in the message; other failures are named from known error codes.
 */
#include "netcheck/reach_result.hpp"

#include <algorithm>
#include <initializer_list>

namespace keln {
namespace {

bool contains(std::string_view haystack, std::string_view needle)
{
    return haystack.find(needle) != std::string_view::npos;
}

bool oneOf(int code, std::initializer_list<int> codes)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// The codes of both worlds: POSIX errno values (Linux and BSD) and Winsock.
std::string detailForCode(std::optional<int> code)
{
    if (!code)
        return "socket error";
    // Each group mixes codes from both families, e.g. any of 61, 111, 1225 or 10061 yields
    // "connection refused"; unknown codes fall back to "socket error".
    if (oneOf(*code, {61, 111, 1225, 10061}))
        return "connection refused";
    if (oneOf(*code, {60, 110, 121, 1460, 10060}))
        return "timeout";
    if (oneOf(*code, {101, 113, 10051, 10065}))
        return "no route";
    if (oneOf(*code, {1, 13, 10013}))
        return "permission denied";
    return "socket error";
}

constexpr int wsaHostNotFound = 11001;

} // namespace

std::string_view toString(Reach reach)
{
    switch (reach) {
    case Reach::ok: return "Reach.ok";
    case Reach::unresolved: return "Reach.unresolved";
    case Reach::blocked: return "Reach.blocked";
    }
    // Reached only for a value outside the three enumerators, which then prints as blocked.
    return "Reach.blocked";
}

ReachResult ReachResult::fromOutcome(const TcpConnectOutcome& outcome, std::int64_t elapsedMs)
{
    using Kind = TcpConnectOutcome::Kind;
    switch (outcome.kind) {
    case Kind::connected:
        return {Reach::ok, "connected", elapsedMs, std::nullopt};
    case Kind::timedOut:
        return {Reach::blocked, "timeout", elapsedMs, std::nullopt};
    case Kind::resolveFailed:
    case Kind::socketError:
        break;
    }
    // A socketError whose message contains "lookup" is reported as unresolved "dns" and keeps its
    // osCode.
    const bool dns = outcome.kind == Kind::resolveFailed || outcome.osCode == wsaHostNotFound
        || contains(outcome.message, "lookup");
    if (dns)
        return {Reach::unresolved, "dns", elapsedMs, outcome.osCode};
    // The message text outranks the code: a socketError saying "timed out" reads as "timeout"
    // whatever code it carries.
    const auto detail = contains(outcome.message, "timed out") ? std::string("timeout") : detailForCode(outcome.osCode);
    return {Reach::blocked, detail, elapsedMs, outcome.osCode};
}

} // namespace keln
