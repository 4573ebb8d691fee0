/*
 * Turns the output of a wg dump into the service's status text. The first line describes the
 * interface and is skipped. Each later line with at least seven tab-separated fields is a peer:
 * its fifth field is the handshake, and its sixth and seventh are summed as received and sent
 * bytes. The peer with the newest handshake supplies the reported endpoint.
 */
#include "wireguard_status.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

namespace keln::service {

namespace {

// Always yields at least one field; "a\t\tb" gives "a", "" and "b".
std::vector<std::string_view> splitTabs(std::string_view line)
{
    std::vector<std::string_view> fields;
    while (true) {
        const auto tab = line.find('\t');
        fields.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos)
            return fields;
        line.remove_prefix(tab + 1);
    }
}

// Leading digits, as the tools print them; anything else counts as 0.
std::uint64_t leadingUnsigned(std::string_view text)
{
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + std::uint64_t(c - '0');
    }
    return value;
}

// A leading minus is kept and the magnitude is capped at the int64 maximum, so "-5x" gives -5.
std::int64_t leadingSigned(std::string_view text)
{
    const bool negative = !text.empty() && text.front() == '-';
    const auto magnitude = std::min<std::uint64_t>(leadingUnsigned(negative ? text.substr(1) : text),
                                                   std::uint64_t(std::numeric_limits<std::int64_t>::max()));
    return negative ? -std::int64_t(magnitude) : std::int64_t(magnitude);
}

std::string upText(std::uint64_t rx, std::uint64_t tx, std::int64_t handshake, std::string_view endpoint)
{
    return "mode=wg\nup=1\nrx=" + std::to_string(rx) + "\ntx=" + std::to_string(tx)
        + "\nhandshake=" + std::to_string(handshake) + "\nendpoint=" + std::string(endpoint) + "\n";
}

} // namespace

std::string wireguardStatusText(const CapturedRun& dump)
{
    // A failed, non-zero or empty run means down. Any output at all means up, even with no peers:
    // one line with no newline gives zero counters and an empty endpoint.
    if (!dump.started || dump.exitCode != 0 || dump.output.empty())
        return "mode=wg\nup=0\n";
    std::string_view rest = dump.output;
    const auto firstLf = rest.find('\n');
    if (firstLf == std::string_view::npos)
        return upText(0, 0, 0, "");
    rest.remove_prefix(firstLf + 1);

    std::uint64_t rx = 0, tx = 0;
    std::int64_t newest = 0;
    std::string_view endpoint;
    while (!rest.empty()) {
        const auto lf = rest.find('\n');
        const std::string_view line = rest.substr(0, lf);
        rest.remove_prefix(lf == std::string_view::npos ? rest.size() : lf + 1);
        if (line.empty())
            continue;
        const auto fields = splitTabs(line);
        if (fields.size() < 7)
            continue;
        const auto handshake = leadingSigned(fields[4]);
        rx += leadingUnsigned(fields[5]);
        tx += leadingUnsigned(fields[6]);
        // Only a strictly newer handshake counts, so ties and peers that never shook hands (0)
        // keep the earlier endpoint. A newest peer showing "(none)" also keeps the previous
        // endpoint.
        if (handshake > newest) {
            newest = handshake;
            if (fields[2] != "(none)")
                endpoint = fields[2];
        }
    }
    // An endpoint is an address and a port; anything longer is not one.
    if (endpoint.size() > 300)
        endpoint = {};
    return upText(rx, tx, newest, endpoint);
}

} // namespace keln::service
