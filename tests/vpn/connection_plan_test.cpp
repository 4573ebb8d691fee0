/*
 * Tests how ConnectionPlan marks whitelist entries and orders profiles for connecting, using the
 * current deployment's whitelist hosts and links built by vlessLink.
 */
#include "vless_sample.hpp"

#include <catalogue/connection_plan.hpp>
#include <deployment/deployment.hpp>

#include <gtest/gtest.h>

#include <algorithm>

using keln::ConnectionPlan;
using keln::Deployment;
using keln::TunnelProfile;

namespace {

// The first host the current deployment whitelists; at() throws if that list is empty.
const std::string& whitelistHost()
{
    return Deployment::current().whitelistHosts.at(0);
}

// ASCII upper-casing, used to show that host matching ignores letter case.
std::string upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

} // namespace

TEST(ConnectionPlan, RecognisesWhitelistEntries)
{
    // In these cases, category "bypass" on 8443 counts and "Bypass" on 443 does not. A whitelisted
    // host counts on 443 in any letter case, whatever its category, but not on 8443.
    const struct {
        std::string link;
        bool entry;
    } cases[] = {
        {vlessLink("any.example", 8443, "type=tcp&keln-category=bypass"), true},
        {vlessLink("any.example", 443, "type=tcp&keln-category=Bypass"), false},
        {vlessLink("any.example", 443, "type=tcp"), false},
        {vlessLink(whitelistHost(), 443, "type=ws&keln-category=main"), true},
        {vlessLink(upper(whitelistHost()), 443), true},
        {vlessLink(Deployment::current().whitelistHosts.at(1), 443), true},
        {vlessLink(whitelistHost(), 8443), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConnectionPlan::isWhitelistEntry(TunnelProfile::parse(c.link)), c.entry) << c.link;
}

TEST(ConnectionPlan, OrdersWhitelistFirstThenUnknownCountriesBeforeKnownOnes)
{
    const auto a = TunnelProfile::parse(vlessLink("a.example"), "DE");
    const auto b = TunnelProfile::parse(vlessLink("b.example", 8443, "keln-category=bypass"), "B");
    const auto c = TunnelProfile::parse(vlessLink("c.example"), "C");
    const auto bAgain = TunnelProfile::parse(vlessLink("other.example"), "B");
    const auto d = TunnelProfile::parse(vlessLink("d.example", 8443, "keln-category=bypass"), "France");
    auto names = [](const std::vector<TunnelProfile>& plan) {
        std::vector<std::string> out;
        for (const auto& p : plan)
            out.push_back(p.name());
        return out;
    };
    // bAgain, named B like b, is absent from the result. Whitelist entries (b, then d) lead in
    // their given order, and C comes before DE.
    EXPECT_EQ(names(ConnectionPlan::order({a, b, c, bAgain})), (std::vector<std::string>{"B", "C", "DE"}));
    EXPECT_EQ(names(ConnectionPlan::order({a, b, c, d})), (std::vector<std::string>{"B", "France", "C", "DE"}));
    EXPECT_TRUE(ConnectionPlan::order({}).empty());
}
