/*
 * Tables the mapping from a TcpConnectOutcome to a ReachResult. Each row gives an outcome kind, an
 * optional OS code and a message, plus the reach and detail that ReachResult::fromOutcome must
 * produce.
 */
#include "netcheck/reach_result.hpp"

#include <gtest/gtest.h>

namespace keln {
namespace {

using Kind = TcpConnectOutcome::Kind;

TEST(ReachResult, FailuresMapToDetails)
{
    struct Case {
        TcpConnectOutcome outcome;
        Reach reach;
        const char* detail;
    };
    // Rows whose message is "x" show that the code alone picks those details. 11001 gives "dns"
    // even as a socket error. An unlisted code such as 9999, or no code at all, falls back to
    // "socket error".
    const Case cases[] = {
        {{Kind::connected, std::nullopt, "connected"}, Reach::ok, "connected"},
        {{Kind::timedOut, std::nullopt, "timed out"}, Reach::blocked, "timeout"},
        {{Kind::resolveFailed, std::nullopt, "host lookup failed: name or service not known"}, Reach::unresolved, "dns"},
        {{Kind::resolveFailed, 11001, "host lookup failed"}, Reach::unresolved, "dns"},
        {{Kind::socketError, 11001, "winsock error 11001"}, Reach::unresolved, "dns"},
        {{Kind::socketError, 111, "connection refused"}, Reach::blocked, "connection refused"},
        {{Kind::socketError, 10061, "winsock error 10061"}, Reach::blocked, "connection refused"},
        {{Kind::socketError, 1225, "x"}, Reach::blocked, "connection refused"},
        {{Kind::socketError, 61, "x"}, Reach::blocked, "connection refused"},
        {{Kind::socketError, 110, "x"}, Reach::blocked, "timeout"},
        {{Kind::socketError, 10060, "x"}, Reach::blocked, "timeout"},
        {{Kind::socketError, 42, "connection timed out"}, Reach::blocked, "timeout"},
        {{Kind::socketError, 101, "network is unreachable"}, Reach::blocked, "no route"},
        {{Kind::socketError, 113, "no route to host"}, Reach::blocked, "no route"},
        {{Kind::socketError, 10065, "x"}, Reach::blocked, "no route"},
        {{Kind::socketError, 1, "operation not permitted"}, Reach::blocked, "permission denied"},
        {{Kind::socketError, 10013, "x"}, Reach::blocked, "permission denied"},
        {{Kind::socketError, 9999, "x"}, Reach::blocked, "socket error"},
        {{Kind::socketError, std::nullopt, "x"}, Reach::blocked, "socket error"},
    };
    for (const auto& c : cases) {
        const auto r = ReachResult::fromOutcome(c.outcome, 17);
        EXPECT_EQ(r.reach, c.reach) << c.outcome.message;
        EXPECT_EQ(r.detail, c.detail) << c.outcome.osCode.value_or(-1);
        // The OS code passes through unchanged except for timedOut outcomes, which carry none. The
        // elapsed 17 ms is copied as given.
        EXPECT_EQ(r.osCode, c.outcome.kind == Kind::timedOut ? std::nullopt : c.outcome.osCode);
        EXPECT_EQ(r.elapsedMs, 17);
    }
    // toString puts the enum name in front, which is the form describe in the probe tests prints.
    EXPECT_EQ(toString(Reach::unresolved), "Reach.unresolved");
}

} // namespace
} // namespace keln
