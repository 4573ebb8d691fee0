// Any text either becomes a VLESS profile whose engine documents are JSON
// objects the service agrees to run, or is rejected with a
// ConfigParseException; nothing else.
#include "document_checks.hpp"

#include <documents/singbox_config.hpp>
#include <documents/xray_config.hpp>
#include <profiles/config_parse_exception.hpp>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace keln;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::optional<TunnelProfile> profile;
    try {
        profile = TunnelProfile::fromVless(VlessConfig::parse(text));
    } catch (const ConfigParseException&) {
        return 0;
    }
    const RuntimePaths paths("/nonexistent/keln", std::nullopt);
    try {
        fuzzing::requireJsonObject(SingboxConfig::build(*profile, RoutingOptions{}, true, paths));
        fuzzing::requireServiceAcceptsProfile(*profile, fuzzing::routingOptionsFrom(std::uint8_t(size)));
    } catch (const ConfigParseException&) {
    }
    try {
        fuzzing::requireJsonObject(XrayConfig::buildUpstream(*profile));
        fuzzing::requireJsonObject(XrayConfig::build(*profile));
    } catch (const ConfigParseException&) {
    }
    // A parsed link parses again to the same profile.
    const VlessConfig again = VlessConfig::parse(profile->source());
    if (again.address != profile->vless()->address || again.port != profile->vless()->port)
        fuzzing::fail("a link parses differently the second time", profile->source());
    return 0;
}
