#pragma once
// What a location's icon shows: the number of a whitelist entry, the flag of
// the maker's other servers, a globe for the user's own.
#include "catalogue/vpn_location.hpp"

#include <QString>

#include <vector>

namespace keln {

struct LocationIcon {
    QString kind = QStringLiteral("globe"); // "number", "flag" or "globe"
    int number = 0;
    QString countryCode;

    static LocationIcon of(const VpnLocation& location, const std::vector<VpnLocation>& all);
};

} // namespace keln
