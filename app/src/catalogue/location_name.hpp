#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace keln {

// What a profile's display name says about where it is: the maker's retired
// wording replaced, then a country, a city or a flag picked out of it.
class LocationName {
public:
    // The name replacements, each at its first occurrence, in order. A
    // location uses all four; the catalogue title only the first three.
    static constexpr std::size_t allReplacements = 4;
    static std::string replaced(std::string_view text, std::size_t count = allReplacements);

    // Pieces between runs of ",", "_", "." and hyphens except the one in
    // "Wi-Fi"; trimmed, empty ones dropped. Spaces do not split.
    static std::vector<std::string> tokens(std::string_view cleanedName);

    struct Country {
        std::string code; // empty when nothing was recognised
        std::string name; // empty when only a flag gave the code
        std::string city;
    };

    // The first token that names a country gives code, name and the city
    // after it; failing that, the first two regional-indicator symbols.
    static Country recognise(std::string_view cleanedName);
};

} // namespace keln
