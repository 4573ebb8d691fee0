// Any reply to STATUS, through the application's reply decoder and status
// reader: the reader never throws, keeps its values in their documented
// ranges, and reads the status text it would write for them back to the same
// values.
#include "document_checks.hpp"

#include <netcheck/tunnel_stats.hpp>
#include <service_client/service_reply.hpp>
#include <service_client/vpn_service_exception.hpp>

#include <keln/text.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <regex>

namespace {

using namespace keln;

std::int64_t seconds(TunnelStats::Clock::time_point at)
{
    // Whole seconds since the epoch of TunnelStats' clock, truncated toward zero.
    return std::chrono::duration_cast<std::chrono::seconds>(at.time_since_epoch()).count();
}

// Writes a reading in the text form the reader takes. Counters, handshake and endpoint appear only
// when the tunnel is up. A missing handshake is written as 0; requireInRange has already refused
// present handshakes at or before the epoch, so 0 never stands for a real one.
std::string statusText(const TunnelStats& stats)
{
    std::string text = "mode=sb\nup=" + std::string(stats.up ? "1" : "0") + "\n";
    if (stats.up) {
        text += "rx=" + std::to_string(stats.rx) + "\ntx=" + std::to_string(stats.tx) + "\nhandshake="
              + std::to_string(stats.lastHandshake ? seconds(*stats.lastHandshake) : 0) + "\n";
        if (stats.endpoint)
            text += "endpoint=" + *stats.endpoint + "\n";
    }
    return text + "killswitch=" + (stats.killSwitch ? "1" : "0") + "\nblocked=" + (stats.blocked ? "1" : "0") + "\n";
}

bool same(const TunnelStats& a, const TunnelStats& b)
{
    // Every field that statusText writes is compared.
    return a.up == b.up && a.endpoint == b.endpoint && a.lastHandshake == b.lastHandshake && a.rx == b.rx
        && a.tx == b.tx && a.killSwitch == b.killSwitch && a.blocked == b.blocked;
}

void requireInRange(const TunnelStats& stats, std::string_view body)
{
    // A down tunnel must carry nothing that only an up tunnel writes. Otherwise statusText would
    // drop those fields and the round trip would fail for another reason.
    if (!stats.up && (stats.rx != 0 || stats.tx != 0 || stats.endpoint || stats.lastHandshake))
        fuzzing::fail("a tunnel that is down with counters, endpoint or handshake", body);
    if (stats.lastHandshake && seconds(*stats.lastHandshake) <= 0)
        fuzzing::fail("a handshake at or before the epoch", body);
    if (stats.endpoint
        && (stats.endpoint->empty() || stats.endpoint->find('\n') != std::string::npos
            || text::trim(*stats.endpoint) != *stats.endpoint))
        fuzzing::fail("an endpoint that is empty, untrimmed or several lines", body);
    // The clock check must hold for any handshake the reader lets through.
    (void)stats.connected();
    // A byte count shows either as whole bytes, possibly negative, or as a number with two
    // decimals before KB, MB, GB or TB.
    static const std::regex shown(R"(-?\d+ B|\d+(\.\d\d)? [KMGT]B)");
    for (const std::int64_t count : {stats.rx, stats.tx})
        if (!std::regex_match(TunnelStats::formatBytes(count), shown))
            fuzzing::fail("a byte count shown as " + TunnelStats::formatBytes(count), body);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view reply(reinterpret_cast<const char*>(data), size);
    std::string body;
    try {
        // Replies the decoder refuses end with its exception; that is an allowed outcome, not a
        // failure.
        body = decodeServiceReply(reply);
    } catch (const VpnServiceException&) {
        return 0;
    }
    if (!text::isValidUtf8(body))
        fuzzing::fail("a reply body that is not UTF-8", reply);
    // Encoding the body as an "OK " reply must decode back to the same bytes.
    if (decodeServiceReply("OK " + base64::encode(body)) != body)
        fuzzing::fail("a body that does not survive its own encoding", body);

    const TunnelStats stats = TunnelStats::parse(body);
    requireInRange(stats, body);
    const std::string again = statusText(stats);
    // The text written for the reading must parse back to the same values; this is the check that
    // the reader keeps what it would write.
    if (!same(TunnelStats::parse(again), stats))
        fuzzing::fail("the status text written for a reading reads differently", again);
    return 0;
}
