/*
 * Classifies and orders tunnel profiles for automatic selection. isWhitelistEntry checks the
 * link's category parameter and then the deployment's whitelist hosts. order works out that flag,
 * and whether a country is recognised, once per profile. It then makes four passes over the input
 * and keeps each profile name only the first time it appears.
 */
#include "catalogue/connection_plan.hpp"

#include "catalogue/vpn_location.hpp"
#include "deployment/deployment.hpp"
#include "profiles/link_url.hpp"

#include <keln/text.hpp>

#include <algorithm>
#include <unordered_set>

namespace keln {

bool ConnectionPlan::isWhitelistEntry(const TunnelProfile& profile)
{
    if (const auto url = LinkUrl::parse(profile.source())) {
        if (const auto parameters = url->queryParameters()) {
            const auto category = parameters->find(std::string(categoryParameter));
            // A parsed link with category "bypass" makes an entry whatever its host and port. Any
            // other category, or no parseable link, falls through to the host check.
            if (category != parameters->end() && category->second == "bypass")
                return true;
        }
    }
    // Away from port 443, only the link's marker can make an entry.
    if (profile.port() != 443)
        return false;
    const std::string host = text::asciiLower(profile.host());
    const auto& hosts = Deployment::current().whitelistHosts;
    return std::any_of(hosts.begin(), hosts.end(),
                       [&](const std::string& listed) { return text::asciiLower(listed) == host; });
}

std::vector<TunnelProfile> ConnectionPlan::order(const std::vector<TunnelProfile>& profiles)
{
    std::vector<bool> whitelisted;
    std::vector<bool> hasCountry;
    whitelisted.reserve(profiles.size());
    hasCountry.reserve(profiles.size());
    for (const auto& profile : profiles) {
        whitelisted.push_back(isWhitelistEntry(profile));
        hasCountry.push_back(!VpnLocation::fromProfile(profile).countryCode.empty());
    }
    std::vector<TunnelProfile> plan;
    std::unordered_set<std::string> seen;
    // The last two passes visit whitelist entries again, and the seen set drops them. The seen set
    // also drops any later profile whose name repeats, even if it differs in other ways.
    auto pass = [&](bool onlyWhitelisted, bool withCountry) {
        for (std::size_t i = 0; i < profiles.size(); ++i) {
            if ((onlyWhitelisted && !whitelisted[i]) || hasCountry[i] != withCountry)
                continue;
            if (seen.insert(profiles[i].name()).second)
                plan.push_back(profiles[i]);
        }
    };
    // For example, A (whitelisted, with a country), B (not whitelisted, no country) and C
    // (whitelisted, no country) come out as C, A, B.
    pass(true, false);
    pass(true, true);
    pass(false, false);
    pass(false, true);
    return plan;
}

} // namespace keln
