/*
 * Derives the connection screen's texts from the application state on each read and stores
 * nothing. Every state change is forwarded as `changed`, so all the properties re-read together.
 */
#include "soft/soft_home_model.hpp"

#include "catalogue/profile_presentation.hpp"
#include "soft/soft_format.hpp"
#include "state/app_state.hpp"

#include <algorithm>

namespace keln {

SoftHomeModel::SoftHomeModel(AppState& state, QObject* parent)
    : QObject(parent)
    , _state(state)
{
    connect(&_state, &AppState::changed, this, &SoftHomeModel::changed);
}

QString SoftHomeModel::profileTitle() const
{
    const std::optional<VpnLocation>& selected = _state.selected();
    if (!selected)
        return QStringLiteral("Выберите профиль");
    return QString::fromStdString(ProfilePresentation::title(*selected, _state.locations()));
}

LocationIcon SoftHomeModel::_icon() const
{
    const std::optional<VpnLocation>& selected = _state.selected();
    // With nothing selected a default LocationIcon is returned, so the kind, number and country
    // code take its defaults.
    return selected ? LocationIcon::of(*selected, _state.locations()) : LocationIcon{};
}

QString SoftHomeModel::profileIcon() const { return _icon().kind; }
int SoftHomeModel::profileNumber() const { return _icon().number; }
QString SoftHomeModel::profileCountryCode() const { return _icon().countryCode; }

bool SoftHomeModel::invitationVisible() const
{
    const auto& all = _state.locations();
    // True when no location is owned, including when the list is empty.
    return std::none_of(all.begin(), all.end(), [](const VpnLocation& l) { return ProfilePresentation::owned(l); });
}

QString SoftHomeModel::rateText() const
{
    return SoftFormat::rate(_state.status() == VpnStatus::connected, _state.meterValid(), _state.speedMbps());
}

QString SoftHomeModel::transferredText() const
{
    // Outside the connected state it shows the same dash the rate shows.
    if (_state.status() != VpnStatus::connected)
        return QStringLiteral("—");
    return SoftFormat::softBytes(_state.totalLabel());
}

void SoftHomeModel::openProfiles()
{
    _state.setProfileCategory(profileCategoryFor(_state.selected()));
    _state.setSection(AppSection::locations);
}

int SoftHomeModel::profileCategoryFor(const std::optional<VpnLocation>& selected)
{
    // Returns 2 when nothing is selected or the selection is not owned. An owned bypass location
    // gives 0, and any other owned location gives 1.
    if (!selected || !ProfilePresentation::owned(*selected))
        return 2;
    return ProfilePresentation::bypass(*selected) ? 0 : 1;
}

} // namespace keln
