/*
 * Tests two helpers of SubscriptionStore. routeKey turns a parsed profile into a 64-character
 * lowercase hex key of what it sends to its server, and source builds a new subscription record
 * from a URL and a name the user typed. Route keys must ignore the display name, the order of
 * parameters, keln- parameters and the case of scheme and host, but must change with the path,
 * SNI, port or user id. A WireGuard profile has no route key.
 */
#include <profiles/config_parse_exception.hpp>
#include <profiles/tunnel_profile.hpp>
#include <stores/subscription_store.hpp>

#include <gtest/gtest.h>

#include <vector>

using keln::ConfigParseException;
using keln::SubscriptionStore;
using keln::TunnelProfile;

namespace {

std::string key(const std::string& link)
{
    // The link is parsed first, so the key comes from the profile and not from the raw text.
    return SubscriptionStore::routeKey(TunnelProfile::parse(link));
}

const std::string base = "vless://b831381d-6324-4d53-ad4f-8cda48b30811@de.example:443";

} // namespace

TEST(SubscriptionStore, RouteKeysIgnoreWhatNeverReachesTheServer)
{
    const std::string reference = key(base + "?type=ws&path=%2Fws&security=tls&sni=de.example#DE-1");
    EXPECT_EQ(reference.size(), 64u);
    EXPECT_EQ(reference.find_first_not_of("0123456789abcdef"), std::string::npos);
    // Each of these must give the reference key: another fragment, reordered parameters, added
    // keln-id and keln-category, or an upper-case scheme and host with no fragment.
    for (const std::string& same : std::vector<std::string>{
             base + "?type=ws&path=%2Fws&security=tls&sni=de.example#Germany%201",
             base + "?sni=de.example&security=tls&path=%2Fws&type=ws",
             base + "?type=ws&path=%2Fws&security=tls&sni=de.example&keln-id=de-1&keln-category=main#x",
             "VLESS://b831381d-6324-4d53-ad4f-8cda48b30811@DE.example:443?type=ws&path=%2Fws&security=tls&sni=de.example",
         })
        EXPECT_EQ(key(same), reference) << same;
    // A different path, sni, port or user id must each change the key.
    for (const std::string& other : std::vector<std::string>{
             base + "?type=ws&path=%2Fother&security=tls&sni=de.example",
             base + "?type=ws&path=%2Fws&security=tls&sni=fr.example",
             "vless://b831381d-6324-4d53-ad4f-8cda48b30811@de.example:8443?type=ws&path=%2Fws&security=tls&sni=de.example",
             "vless://00000000-6324-4d53-ad4f-8cda48b30811@de.example:443?type=ws&path=%2Fws&security=tls&sni=de.example",
         })
        EXPECT_NE(key(other), reference) << other;
}

TEST(SubscriptionStore, WireguardProfilesHaveNoRouteKey)
{
    const auto profile = TunnelProfile::parse("[Interface]\nPrivateKey = yAup8SN+mJEFao15oed8vzBId+xv2aVTQvLJtJ7mBbs=\n"
                                              "Address = 10.0.0.2/32\n[Peer]\n"
                                              "PublicKey = xTIBA5rboUvnH4htodjb6e697QjLERt1NAB4mZqp8Dg=\n"
                                              "Endpoint = wg.example:51820\n");
    // Parsing the WireGuard config succeeds, but routeKey throws for it.
    EXPECT_THROW(SubscriptionStore::routeKey(profile), ConfigParseException);
}

TEST(SubscriptionStore, NewSourcesAreNamedByTheUserOrTheHost)
{
    // Spaces are trimmed from both arguments, the host is lowercased, the default port 443 is
    // dropped and the query is kept.
    const auto named = SubscriptionStore::source(" https://Provider.Example:443/sub?t=1 ", "  Мой провайдер ");
    EXPECT_EQ(named.name, "Мой провайдер");
    EXPECT_EQ(named.url, "https://provider.example/sub?t=1");
    EXPECT_EQ(named.id.size(), 16u);
    // The 16-character id depends only on the normalized URL, so a different name gives the same
    // id.
    EXPECT_EQ(named.id, SubscriptionStore::source("https://provider.example/sub?t=1", "").id);
    EXPECT_TRUE(named.profileIds.empty());
    EXPECT_FALSE(named.updatedAt);
    EXPECT_FALSE(named.isKeln);
    // A name made only of whitespace falls back to the URL's host.
    EXPECT_EQ(SubscriptionStore::source("https://provider.example/sub", " \t").name, "provider.example");
    // http is refused when a source is created, just as fromJson refuses it.
    EXPECT_THROW(SubscriptionStore::source("http://provider.example/sub", "x"), ConfigParseException);
}
