/*
 * Picks a location's icon. It keeps the default globe for one that is not owned, shows a number
 * for a bypass entry and a flag otherwise. The country code is set in every case.
 */
#include "soft/location_icon.hpp"

#include "catalogue/profile_presentation.hpp"

namespace keln {

LocationIcon LocationIcon::of(const VpnLocation& location, const std::vector<VpnLocation>& all)
{
    LocationIcon icon;
    icon.countryCode = QString::fromStdString(location.countryCode);
    if (!ProfilePresentation::owned(location))
        return icon;
    if (ProfilePresentation::bypass(location)) {
        icon.kind = QStringLiteral("number");
        icon.number = ProfilePresentation::number(location, all);
    } else {
        icon.kind = QStringLiteral("flag");
    }
    return icon;
}

} // namespace keln
