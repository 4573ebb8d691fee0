/*
 * Presents the locations of one category as list rows for the interface. update compares the
 * incoming list and category with the stored keys. When nothing changed it only moves the
 * selection through _select; otherwise it rebuilds every row under a model reset, along with the
 * name-to-row index that _select uses. data answers each role from the stored row.
 */
#include "soft/profile_list_model.hpp"

#include "catalogue/profile_presentation.hpp"
#include "soft/location_icon.hpp"

#include <algorithm>
#include <utility>

namespace keln {

bool ProfileListModel::inCategory(const VpnLocation& location, int category)
{
    const bool owned = ProfilePresentation::owned(location);
    switch (category) {
    // Category 0 is owned bypass entries, 1 is other owned entries, and any other value means the
    // locations that are not owned.
    case 0: return owned && ProfilePresentation::bypass(location);
    case 1: return owned && !ProfilePresentation::bypass(location);
    default: return !owned;
    }
}

void ProfileListModel::update(const std::vector<VpnLocation>& all, int category, const std::string& selectedName)
{
    // Compared in place: a tick must cost no copies.
    const bool same = category == _category
                   && std::equal(all.begin(), all.end(), _keys.begin(), _keys.end(),
                                 [](const VpnLocation& location, const Key& key) {
                                     // Only name, source and the managed flag are compared, so a
                                     // change in any other field of a location does not rebuild
                                     // the rows.
                                     return location.managedByKeln == key.managedByKeln
                                         && location.profile.name() == key.name
                                         && location.profile.source() == key.source;
                                 });
    if (same)
        return _select(selectedName);

    // Remembered so that countChanged fires only when the number of rows actually differs.
    const int before = count();
    beginResetModel();
    _keys.clear();
    for (const auto& location : all)
        _keys.push_back({location.profile.name(), location.profile.source(), location.managedByKeln});
    _category = category;
    _rows.clear();
    _rowOf.clear();
    // The selection is set before the rows are built, so data reports it right after the reset.
    _selected = QString::fromStdString(selectedName);
    for (const auto& location : all) {
        if (!inCategory(location, category))
            continue;
        Row row;
        row.name = QString::fromStdString(location.profile.name());
        row.title = QString::fromStdString(ProfilePresentation::title(location, all));
        row.subtitle = QString::fromStdString(ProfilePresentation::subtitle(location));
        LocationIcon icon = LocationIcon::of(location, all);
        row.icon = std::move(icon.kind);
        row.number = icon.number;
        row.countryCode = std::move(icon.countryCode);
        // If two locations share a name, the index keeps the later row.
        _rowOf.insert(row.name, int(_rows.size()));
        _rows.push_back(std::move(row));
    }
    ++_rebuilds;
    endResetModel();
    if (count() != before)
        emit countChanged();
}

void ProfileListModel::_select(const std::string& selectedName)
{
    const QString wanted = QString::fromStdString(selectedName);
    // An unchanged selection emits nothing.
    if (wanted == _selected)
        return;
    const QString previous = std::exchange(_selected, wanted);
    // Only the old and new rows are refreshed, and only their selected role; a name with no row in
    // this category is skipped.
    for (const QString& name : {previous, wanted}) {
        if (const auto row = _rowOf.find(name); row != _rowOf.end()) {
            const QModelIndex at = index(*row);
            emit dataChanged(at, at, {selectedRole});
        }
    }
}

QString ProfileListModel::nameAt(int row) const
{
    return row >= 0 && row < count() ? _rows[std::size_t(row)].name : QString();
}

int ProfileListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant ProfileListModel::data(const QModelIndex& index, int role) const
{
    // An invalid index or a row past the end gives an empty value.
    if (!index.isValid() || index.row() >= count())
        return {};
    const Row& row = _rows[std::size_t(index.row())];
    switch (role) {
    case nameRole: return row.name;
    case titleRole: return row.title;
    case subtitleRole: return row.subtitle;
    case iconRole: return row.icon;
    case numberRole: return row.number;
    case countryCodeRole: return row.countryCode;
    // An empty selection marks no row, even one whose name is empty.
    case selectedRole: return !_selected.isEmpty() && row.name == _selected;
    default: return {};
    }
}

QHash<int, QByteArray> ProfileListModel::roleNames() const
{
    return {{nameRole, "name"},         {titleRole, "title"},       {subtitleRole, "subtitle"},
            {iconRole, "icon"},         {numberRole, "number"},     {countryCodeRole, "countryCode"},
            {selectedRole, "selected"}};
}

} // namespace keln
