#pragma once
#include "catalogue/vpn_location.hpp"

#include <string>
#include <vector>

namespace keln {

// How a location is listed: the maker's own servers (owned) are numbered
// per country, their HTTPS fallback entries (bypass) numbered apart; servers
// from the user's own subscriptions keep the location's title.
class ProfilePresentation {
public:
    static bool owned(const VpnLocation& location);
    static bool bypass(const VpnLocation& location);
    // `all` is the list the location is shown in.
    static std::string title(const VpnLocation& location, const std::vector<VpnLocation>& all);
    static std::string subtitle(const VpnLocation& location);
    // 1-based among the owned bypass entries of `all`, 0 when not one of them.
    static int number(const VpnLocation& location, const std::vector<VpnLocation>& all);
};

} // namespace keln
