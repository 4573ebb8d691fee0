#pragma once
// The update manifest's content, validated.
#include "core/trusted_origin.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace keln {

struct UpdateInfo {
    std::string version = "?";
    std::int64_t build = 0;
    std::string url;
    std::string sha256; // 64 lower-case hex digits
    std::int64_t size = 0;
    std::string notes;
    std::string published;

    // Throws FormatException with the Russian message of the first rule the
    // manifest breaks ("манифест повреждён" for a key of the wrong type).
    // The installer must be on the maker's domain or a sub-domain of it, on
    // the site's port, without user information.
    static UpdateInfo fromJson(const nlohmann::json& manifest, const TrustedOrigin& site);

    bool operator==(const UpdateInfo&) const = default;
};

} // namespace keln
