#pragma once
// What the connection screen shows beyond the application state's own
// properties: the selected profile's title, the invitation, the metrics.
#include "catalogue/vpn_location.hpp"
#include "soft/location_icon.hpp"

#include <QObject>
#include <QString>

#include <optional>

namespace keln {

class AppState;

class SoftHomeModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString profileTitle READ profileTitle NOTIFY changed)
    // The selected location's icon: "number", "flag" or "globe".
    Q_PROPERTY(QString profileIcon READ profileIcon NOTIFY changed)
    Q_PROPERTY(int profileNumber READ profileNumber NOTIFY changed)
    Q_PROPERTY(QString profileCountryCode READ profileCountryCode NOTIFY changed)
    Q_PROPERTY(bool invitationVisible READ invitationVisible NOTIFY changed)
    Q_PROPERTY(QString rateText READ rateText NOTIFY changed)
    Q_PROPERTY(QString transferredText READ transferredText NOTIFY changed)

public:
    explicit SoftHomeModel(AppState& state, QObject* parent = nullptr);

    QString profileTitle() const;
    QString profileIcon() const;
    int profileNumber() const;
    QString profileCountryCode() const;
    bool invitationVisible() const;
    QString rateText() const;
    QString transferredText() const;

    // Opens the profiles on the tab the selected location belongs to.
    Q_INVOKABLE void openProfiles();

    // 2 for the user's own profiles (also with nothing selected), 0 for the
    // maker's whitelist entries, 1 for the maker's other servers.
    static int profileCategoryFor(const std::optional<VpnLocation>& selected);

signals:
    void changed();

private:
    LocationIcon _icon() const;

    AppState& _state;
};

} // namespace keln
