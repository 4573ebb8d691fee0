#include "posix_interface_counters.hpp"

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace keln::service::posix {

namespace {

std::string readLine(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

std::uint64_t readNumber(const std::filesystem::path& file)
{
    try {
        return std::stoull(readLine(file));
    } catch (...) {
        return 0;
    }
}

bool equalIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto low = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return low(x) == low(y);
           });
}

} // namespace

std::optional<OctetCounters> PosixInterfaceCounters::find(std::string_view name)
{
    std::error_code ec;
    std::vector<std::pair<std::uint64_t, std::filesystem::path>> interfaces;
    for (const auto& entry : std::filesystem::directory_iterator(_root, ec))
        interfaces.emplace_back(readNumber(entry.path() / "ifindex"), entry.path());
    std::sort(interfaces.begin(), interfaces.end());
    for (const auto& [index, dir] : interfaces) {
        if (equalIgnoringCase(dir.filename().string(), name) || equalIgnoringCase(readLine(dir / "ifalias"), name))
            return OctetCounters{readNumber(dir / "statistics" / "rx_bytes"), readNumber(dir / "statistics" / "tx_bytes")};
    }
    return std::nullopt;
}

} // namespace keln::service::posix
