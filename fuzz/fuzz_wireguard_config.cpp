// Any text either becomes a WireGuard profile whose sing-box document is
// well-formed JSON, or is rejected with a ConfigParseException; nothing else.
#include "document_checks.hpp"

#include <documents/connect_request.hpp>
#include <documents/routing_options.hpp>
#include <documents/runtime_paths.hpp>
#include <profiles/config_parse_exception.hpp>
#include <profiles/tunnel_profile.hpp>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace keln;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const TunnelProfile profile = TunnelProfile::fromWireguard(WireguardConfig::parse(text));
        const RuntimePaths paths("/nonexistent/keln", std::nullopt);
        RoutingOptions options;
        options.ipv6 = size % 2 == 0;
        fuzzing::requireJsonObject(servicePayload(profile, options, paths));
        if (serviceArguments(profile) != "sb")
            std::abort();
    } catch (const ConfigParseException&) {
    }
    return 0;
}
