#pragma once
// The user's profiles, one file per profile in the "configs" folder: the
// WireGuard text in a ".conf" file, the link in a ".vless" file, named after
// the profile. The folder is the state; nothing is kept in memory.
#include "profiles/tunnel_profile.hpp"

#include <QString>

#include <string>
#include <utility>
#include <vector>

namespace keln {

// Retired routes of the maker's own servers and what replaces them.
struct RouteUpgradeTables {
    std::vector<std::pair<std::string, std::string>> replacements; // old link -> new link
    std::vector<std::string> currentLinks;
    std::vector<std::string> retiredAddresses;

    // This release retires nothing.
    static const RouteUpgradeTables& builtIn();
};

class ConfigStore {
public:
    static constexpr const char* folderName = "configs";
    static constexpr const char* seededMarker = "configs.seeded";

    static QString folder();

    // Sorted by name without regard to case; unreadable or unparsable files
    // are skipped.
    static std::vector<TunnelProfile> load();

    // Returns the stored profile, renamed when its name was not usable as a
    // file name or already taken; callers keep the returned one. With
    // `overwrite` the profile replaces the one of the same name. Throws
    // FileSystemError, or ConfigParseException when every numbered name is
    // taken.
    static TunnelProfile save(const TunnelProfile& profile, bool overwrite = false);

    // Removes the profile's file if there is one; throws FileSystemError when
    // an existing file cannot be removed.
    static void remove(const TunnelProfile& profile);

    // Writes the marker the first time; errors wait for the next start.
    static void seedIfNeeded();

    // Rewrites profiles that point at retired routes; returns how many.
    static int upgradeBundledRoutes(const RouteUpgradeTables& tables = RouteUpgradeTables::builtIn());
};

} // namespace keln
