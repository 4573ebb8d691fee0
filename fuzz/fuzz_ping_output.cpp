// Any output of the ping command: the latency reader agrees with the
// documented pattern (time or время, "=" or "<", digits, ms or мс, any letter
// case; a fraction rounds up) and never reads a negative time; a host the
// command may be given can never read as an option or as more than a host.
#include "document_checks.hpp"

#include <netcheck/ping_output.hpp>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <regex>

namespace {

using namespace keln;

// The pattern on ASCII text: the Russian words cannot occur there. The
// regular expression engine recurses per character, so long text is left to
// the other checks.
constexpr std::size_t patternLimit = 512;

std::optional<int> expectedLatency(const std::string& text)
{
    static const std::regex pattern(R"(time[=<][ \t\r\n]*(\d+)(?:[.,](\d+))?[ \t\r\n]*ms)", std::regex::icase);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it) {
        long long value = 0;
        bool overflow = false;
        for (const char c : (*it)[1].str()) {
            value = value * 10 + (c - '0');
            if (value > INT_MAX) {
                overflow = true;
                break;
            }
        }
        if (overflow)
            continue;
        const std::string fraction = (*it)[2].str();
        if (fraction.find_first_not_of('0') != std::string::npos && value < INT_MAX)
            ++value;
        return int(value);
    }
    return std::nullopt;
}

bool isHostCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'
        || c == '.' || c == ':' || c == '[' || c == ']';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string output(reinterpret_cast<const char*>(data), size);
    const auto latency = PingOutput::latencyMs(output);
    if (latency && *latency < 0)
        fuzzing::fail("a negative round-trip time", output);
    const bool ascii = std::all_of(output.begin(), output.end(), [](char c) { return (unsigned char)c < 0x80; });
    if (ascii && size <= patternLimit && latency != expectedLatency(output))
        fuzzing::fail("the latency differs from the documented pattern", output);

    if (PingOutput::isAcceptableHost(output)
        && (output.empty() || output.front() == '-' || output.size() > 253
            || !std::all_of(output.begin(), output.end(), isHostCharacter)))
        fuzzing::fail("a host the command could read as more than a host", output);
    return 0;
}
