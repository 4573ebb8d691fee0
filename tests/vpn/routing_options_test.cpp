/*
 * Pins the routing options' defaults, the choice of DNS server and the name conversions. Also
 * checks how RuntimePaths lays out the runtime, rules and engine paths.
 */
#include <documents/routing_options.hpp>
#include <documents/runtime_paths.hpp>

#include <gtest/gtest.h>

using namespace keln;

TEST(RoutingOptions, DefaultsAreWhatTheEngineHoldsBeforeSettings)
{
    const RoutingOptions o;
    EXPECT_EQ(o.mode, RoutingMode::ruDirect);
    EXPECT_TRUE(o.lanAccess);
    EXPECT_FALSE(o.blockAds);
    EXPECT_EQ(o.customDns, std::nullopt);
    EXPECT_FALSE(o.ipv6);
    EXPECT_EQ(o.fragment, TlsFragment::automatic);
}

TEST(RoutingOptions, DnsServerIsTheTrimmedCustomOneOrTheDefault)
{
    // Whitespace is trimmed. No value, empty text or blank text all fall back to 1.1.1.1.
    const struct {
        std::optional<std::string> custom;
        const char* server;
    } cases[] = {
        {"  9.9.9.9 ", "9.9.9.9"},
        {"   ", "1.1.1.1"},
        {"", "1.1.1.1"},
        {std::nullopt, "1.1.1.1"},
        {"dns.example.com", "dns.example.com"},
    };
    for (const auto& c : cases) {
        RoutingOptions o;
        o.customDns = c.custom;
        EXPECT_EQ(o.dnsServer(), c.server);
    }
}

TEST(RoutingOptions, NamesAndTitles)
{
    EXPECT_EQ(tlsFragmentByName("record"), TlsFragment::record);
    // Lookup is case-sensitive: an unknown or differently cased name yields automatic, just as an
    // empty one does.
    EXPECT_EQ(tlsFragmentByName("Packet"), TlsFragment::automatic);
    EXPECT_EQ(tlsFragmentByName("off"), TlsFragment::off);
    EXPECT_EQ(tlsFragmentByName(""), TlsFragment::automatic);
    EXPECT_EQ(name(TlsFragment::automatic), "auto");
    // name gives the short form, while toString prefixes the type name.
    EXPECT_EQ(toString(TlsFragment::automatic), "TlsFragment.auto");
    EXPECT_EQ(routingModeNamed("everything"), RoutingMode::everything);
    // Unlike fragments, an unknown routing mode yields no value rather than a default.
    EXPECT_EQ(routingModeNamed("rudirect"), std::nullopt);
    EXPECT_EQ(toString(RoutingMode::ruDirect), "RoutingMode.ruDirect");
    EXPECT_EQ(title(RoutingMode::everything), "Весь трафик через VPN");
    EXPECT_EQ(title(RoutingMode::ruDirect), "Российские сайты напрямую");
}

TEST(RuntimePaths, RulesLiveBesideTheProgramUnlessTheVariableSaysOtherwise)
{
    const char s = RuntimePaths::separator;
    const RuntimePaths beside("C:" + std::string(1, s) + "KELN", std::nullopt);
    const std::string base = "C:" + std::string(1, s) + "KELN";
    // By default the runtime folder sits in the install folder and the rules folder inside
    // runtime, while the Xray engine sits directly in the install folder.
    EXPECT_EQ(beside.runtimeDir(), base + s + "runtime");
    EXPECT_EQ(beside.rulesDir(), base + s + "runtime" + s + "rules");
    EXPECT_EQ(beside.rule("geoip-ru.srs"), base + s + "runtime" + s + "rules" + s + "geoip-ru.srs");
    EXPECT_EQ(beside.xrayEngine(), base + s + RuntimePaths::xrayProgram);

    // The variable's value is used as it is, even empty.
    const RuntimePaths overridden(base, std::string("D:rules"));
    EXPECT_EQ(overridden.rule("geosite-ads.srs"), std::string("D:rules") + s + "geosite-ads.srs");
    EXPECT_EQ(RuntimePaths(base, std::string()).rule("x.srs"), std::string(1, s) + "x.srs");
    EXPECT_STREQ(RuntimePaths::rulesDirVariable, "KELN_RULES_DIR");
}
