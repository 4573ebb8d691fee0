// Every document this side generates is one the service agrees to run.
#include "rules_folder.hpp"
#include "samples.hpp"

#include <document_check.hpp>

#include <documents/routing_options.hpp>
#include <documents/singbox_config.hpp>
#include <documents/xray_config.hpp>
#include <profiles/config_parse_exception.hpp>
#include <profiles/tunnel_profile.hpp>

#include <gtest/gtest.h>

using namespace keln;
using keln::service::DocumentKind;
using keln::service::documentProblem;
using keln::testing::RulesFolder;
namespace samples = keln::testing::samples;

namespace {

// Every sample profile; both tests below run each one through a generator.
const std::string_view allSamples[] = {
    samples::wireguardFull, samples::wireguardMinimal, samples::realityTcp, samples::tlsWs,
    samples::grpcPlain, samples::httpTls, samples::httpupgradeTls, samples::quicReality,
    samples::xhttpCdnGet, samples::wsPlain, samples::xhttpRealityStreamOne, samples::xhttpExtra,
    samples::tcpTlsFlow,
};

// Every value of every option appears at least once.
std::vector<RoutingOptions> optionVariants()
{
    std::vector<RoutingOptions> all;
    const TlsFragment fragments[] = {TlsFragment::off, TlsFragment::automatic, TlsFragment::packet,
                                     TlsFragment::record};
    // Four variants cover every value. i=0 is everything, LAN, ads blocked, off. i=1 is ruDirect,
    // LAN, custom DNS, automatic. i=2 is everything, IPv6, packet. i=3 is ruDirect, ads blocked,
    // IPv6, record.
    for (int i = 0; i < 4; ++i) {
        RoutingOptions o;
        o.mode = i % 2 ? RoutingMode::ruDirect : RoutingMode::everything;
        o.lanAccess = i < 2;
        o.blockAds = i % 3 == 0;
        o.ipv6 = i >= 2;
        o.fragment = fragments[i];
        if (i == 1)
            o.customDns = "9.9.9.9";
        all.push_back(o);
    }
    return all;
}

} // namespace

TEST(ServiceConsistency, TheServiceAcceptsEverySingBoxDocument)
{
    // One folder holds all three rule sets and the other holds none, so documents are checked both
    // with and without rule-set rules.
    const RulesFolder withRules({"geosite-ru.srs", "geoip-ru.srs", "geosite-ads.srs"});
    const RulesFolder withoutRules;
    const auto variants = optionVariants();
    for (const std::string_view text : allSamples) {
        const TunnelProfile profile = TunnelProfile::parse(text);
        for (const RulesFolder* folder : {&withRules, &withoutRules})
            for (const RoutingOptions& options : variants)
                for (const bool upstreamSocks : {false, true}) {
                    std::string document;
                    try {
                        // Building may throw only for a profile that needs the Xray upstream when
                        // no upstream SOCKS is offered; any other failure stops the test.
                        document = SingboxConfig::build(profile, options, upstreamSocks, folder->paths());
                    } catch (const ConfigParseException&) {
                        ASSERT_TRUE(profile.needsXrayUpstream() && !upstreamSocks) << text;
                        continue;
                    }
                    // No problem reported means the service-side check accepts the text as a
                    // sing-box document.
                    ASSERT_EQ(documentProblem(DocumentKind::singbox, document), std::nullopt) << document;
                }
    }
}

TEST(ServiceConsistency, TheServiceAcceptsEveryXrayUpstreamDocument)
{
    int built = 0;
    for (const std::string_view text : allSamples) {
        const TunnelProfile profile = TunnelProfile::parse(text);
        std::string document;
        try {
            // A profile that throws here is skipped rather than failed.
            document = XrayConfig::buildUpstream(profile);
        } catch (const ConfigParseException&) {
            continue;
        }
        ++built;
        EXPECT_EQ(documentProblem(DocumentKind::xray, document), std::nullopt) << document;
    }
    // At least 8 of the 13 samples must build, so the check cannot pass by skipping them all.
    EXPECT_GE(built, 8);
}
