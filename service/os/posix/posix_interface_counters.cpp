#include "posix_interface_counters.hpp"

#include <algorithm>
#include <cstdio>
#include <string>

namespace keln::service::posix {

namespace {

// One small sysfs value; 0 when it cannot be read.
std::uint64_t readNumber(const std::filesystem::path& file)
{
    FILE* f = std::fopen(file.c_str(), "re");
    if (!f)
        return 0;
    unsigned long long value = 0;
    if (std::fscanf(f, "%llu", &value) != 1)
        value = 0;
    std::fclose(f);
    return value;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool equalIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

OctetCounters countersOf(const std::filesystem::path& dir)
{
    return {readNumber(dir / "statistics" / "rx_bytes"), readNumber(dir / "statistics" / "tx_bytes")};
}

} // namespace

std::optional<OctetCounters> PosixInterfaceCounters::find(std::string_view name)
{
    std::error_code ec;
    std::optional<std::pair<std::uint64_t, std::filesystem::path>> best;
    for (const auto& entry : std::filesystem::directory_iterator(_root, ec)) {
        if (!equalIgnoringCase(entry.path().filename().string(), name))
            continue;
        const auto index = readNumber(entry.path() / "ifindex");
        if (!best || index < best->first)
            best.emplace(index, entry.path());
    }
    if (!best)
        return std::nullopt;
    return countersOf(best->second);
}

} // namespace keln::service::posix
