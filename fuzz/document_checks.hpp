#pragma once
// What every document built from fuzzed input must be: well-formed JSON
// whose top level is an object, and one the service agrees to run. Anything
// else aborts the run with the document on standard error.
#include <document_check.hpp>
#include <documents/connect_request.hpp>
#include <documents/routing_options.hpp>
#include <documents/runtime_paths.hpp>
#include <profiles/tunnel_profile.hpp>

#include <keln/base64.hpp>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace keln::fuzzing {

[[noreturn]] inline void fail(std::string_view what, std::string_view detail = {})
{
    std::fprintf(stderr, "%.*s\n%.*s\n", int(what.size()), what.data(), int(detail.size()), detail.data());
    std::abort();
}

inline void requireJsonObject(const std::string& document)
{
    const auto parsed = nlohmann::json::parse(document, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        fail("a generated document is not a JSON object", document);
}

inline void requireServiceAccepts(service::DocumentKind kind, const std::string& document)
{
    requireJsonObject(document);
    if (const auto problem = service::documentProblem(kind, document))
        fail("the service refuses a generated document: " + *problem, document);
}

// Every combination of the user's choices is reachable from one byte.
inline RoutingOptions routingOptionsFrom(std::uint8_t bits)
{
    RoutingOptions options;
    options.mode = (bits & 1) ? RoutingMode::everything : RoutingMode::ruDirect;
    options.lanAccess = bits & 2;
    options.blockAds = bits & 4;
    options.ipv6 = bits & 8;
    options.fragment = TlsFragment((bits >> 4) & 3);
    if (bits & 64)
        options.customDns = "9.9.9.9";
    return options;
}

// The documents of the CONNECT request for `profile`, judged as the service
// judges them when the request arrives.
inline void requireServiceAcceptsProfile(const TunnelProfile& profile, const RoutingOptions& options)
{
    const RuntimePaths paths("/nonexistent/keln", std::nullopt);
    const std::string arguments = serviceArguments(profile);
    if (arguments.starts_with("sbx ")) {
        const auto xray = base64::decode(std::string_view(arguments).substr(4));
        if (!xray)
            fail("the Xray payload is not Base64", arguments);
        requireServiceAccepts(service::DocumentKind::xray, *xray);
    } else if (arguments != "sb") {
        fail("unexpected service arguments", arguments);
    }
    requireServiceAccepts(service::DocumentKind::singbox, servicePayload(profile, options, paths));
}

} // namespace keln::fuzzing
