#pragma once
#include "profiles/tunnel_profile.hpp"

#include <string_view>
#include <vector>

namespace keln {

// The order in which automatic selection tries candidates: entries that get
// through networks allowing only listed destinations first, then the rest.
class ConnectionPlan {
public:
    // A link parameter the maker's catalogue sets; "bypass" marks an entry.
    static constexpr std::string_view categoryParameter = "keln-category";

    // Marked "bypass" by its link, or on port 443 of one of the deployment's
    // whitelist hosts (compared without letter case).
    static bool isWhitelistEntry(const TunnelProfile& profile);

    // Whitelist entries, then all; within each, profiles without a
    // recognised country before those with one; input order otherwise; each
    // name once.
    static std::vector<TunnelProfile> order(const std::vector<TunnelProfile>& profiles);
};

} // namespace keln
