// Any text either becomes a WireGuard profile whose sing-box document is a
// JSON object the service agrees to run, or is rejected with a
// ConfigParseException; nothing else.
#include "document_checks.hpp"

#include <profiles/config_parse_exception.hpp>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace keln;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const TunnelProfile profile = TunnelProfile::fromWireguard(WireguardConfig::parse(text));
        fuzzing::requireServiceAcceptsProfile(profile, fuzzing::routingOptionsFrom(std::uint8_t(size)));
    } catch (const ConfigParseException&) {
    }
    return 0;
}
