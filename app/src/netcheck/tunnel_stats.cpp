/*
 * Parses the service's STATUS text, key=value lines, into TunnelStats and formats byte counts for
 * display. All lines are gathered into a map first and the known keys are then looked up;
 * killswitch and blocked are read from every reply, while counters, handshake and endpoint only
 * when up is "1".
 */
#include "netcheck/tunnel_stats.hpp"

#include <keln/text.hpp>

#include <charconv>
#include <cstdio>
#include <map>

namespace keln {
namespace {

// Leading sign and digits only; anything else (or overflow) is no number.
template <typename T>
std::optional<T> readDecimal(std::string_view s)
{
    T value{};
    const auto* end = s.data() + s.size();
    // Trailing text such as "12x" leaves ptr short of end, and an overflow sets ec, so both give
    // none.
    auto [ptr, ec] = std::from_chars(s.data(), end, value);
    if (ec != std::errc{} || ptr != end)
        return std::nullopt;
    return value;
}

std::map<std::string, std::string, std::less<>> readLines(std::string_view text)
{
    std::map<std::string, std::string, std::less<>> values;
    // Lines without '=' or starting with '=' are skipped; the split is at the first '=', so values
    // may contain '='; a repeated key keeps its last value.
    while (!text.empty()) {
        const auto lf = text.find('\n');
        const auto line = text.substr(0, lf);
        text = lf == std::string_view::npos ? std::string_view{} : text.substr(lf + 1);
        const auto eq = line.find('=');
        if (eq == std::string_view::npos || eq == 0)
            continue;
        values[std::string(text::trim(line.substr(0, eq)))] = std::string(text::trim(line.substr(eq + 1)));
    }
    return values;
}

std::string_view valueOf(const std::map<std::string, std::string, std::less<>>& values, std::string_view key)
{
    const auto it = values.find(key);
    // A missing key reads as empty, which never equals "1" and never parses as a number.
    return it == values.end() ? std::string_view{} : std::string_view(it->second);
}

} // namespace

bool TunnelStats::handshakeFresh(Clock::time_point now) const
{
    // Fresh means present and less than 180 s old; a handshake later than now gives a negative age
    // and also counts as fresh.
    return lastHandshake && now - *lastHandshake < freshHandshakeAge;
}

TunnelStats TunnelStats::parse(std::string_view text)
{
    TunnelStats stats;
    // Blank text returns the default value: not up, no kill switch, not blocked.
    if (text::trim(text).empty())
        return stats;
    const auto values = readLines(text);
    stats.killSwitch = valueOf(values, "killswitch") == "1";
    stats.blocked = valueOf(values, "blocked") == "1";
    if (valueOf(values, "up") != "1")
        return stats;
    stats.up = true;
    // A missing or malformed counter reads as 0.
    stats.rx = readDecimal<std::int64_t>(valueOf(values, "rx")).value_or(0);
    stats.tx = readDecimal<std::int64_t>(valueOf(values, "tx")).value_or(0);
    const auto handshake = readDecimal<std::int64_t>(valueOf(values, "handshake")).value_or(0);
    // Values beyond the clock's range (with nanosecond ticks, past 2262)
    // would overflow the time point; such a handshake is treated as none
    // rather than breaking the poll.
    constexpr std::int64_t maxSeconds = std::chrono::duration_cast<std::chrono::seconds>(Clock::duration::max()).count();
    // Zero or negative seconds mean no handshake; otherwise the value is taken as seconds after
    // the system clock's epoch.
    if (handshake > 0 && handshake <= maxSeconds)
        stats.lastHandshake = Clock::time_point(std::chrono::seconds(handshake));
    if (auto endpoint = valueOf(values, "endpoint"); !endpoint.empty())
        stats.endpoint = std::string(endpoint);
    return stats;
}

std::string TunnelStats::formatBytes(std::int64_t bytes)
{
    // Negative counts also take this branch and print in bytes; 1536 scales to 1.5 and prints
    // "1.50 KB", and scaling stops at TB, so larger values print as big TB numbers.
    if (bytes < 1024)
        return std::to_string(bytes) + " B";
    static constexpr const char* units[] = {"KB", "MB", "GB", "TB"};
    double v = double(bytes) / 1024.0;
    std::size_t unit = 0;
    while (v >= 1024.0 && unit + 1 < std::size(units)) {
        v /= 1024.0;
        ++unit;
    }
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, v >= 100.0 ? "%.0f %s" : "%.2f %s", v, units[unit]);
    return buffer;
}

} // namespace keln
