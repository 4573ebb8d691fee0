#pragma once
#include "profiles/tunnel_profile.hpp"

#include <optional>
#include <string>

namespace keln {

// A profile as the screens show it: country, city and title derived from
// its display name. Its `profile.name()` identifies it.
struct VpnLocation {
    TunnelProfile profile;
    std::string countryCode; // two capital letters, or empty
    std::string country;     // Russian country name, or the cleaned display name
    std::string city;
    // Last measured latency of its server, negative when there was no answer.
    std::optional<int> latencyMs;
    bool managedByKeln = false;

    // Never fails.
    static VpnLocation fromProfile(const TunnelProfile& profile, bool managedByKeln = false);

    // The name shown for a location; for a catalogue profile the decoded
    // fragment of its link, empty when it has none.
    static std::string displayName(const TunnelProfile& profile, bool managedByKeln);
    // The percent-decoded fragment of a profile's link, if it has one.
    static std::optional<std::string> linkFragment(const TunnelProfile& profile);
    // Whether the maker's built-in table of display names knows the profile.
    static bool hasBuiltInDisplayName(const TunnelProfile& profile);

    std::string title() const;
};

} // namespace keln
