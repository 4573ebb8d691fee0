/*
 * Exposes the routing mode and local-network access held in the shared app state to the protection
 * screen. Each write reads the engine's current routing options, changes one field and stores the
 * whole set back through AppState. The state's changed signal is forwarded, so every property is
 * read again after any change.
 */
#include "soft/soft_security_model.hpp"

#include "core/qstring_view.hpp"
#include "state/app_state.hpp"
#include "documents/routing_mode.hpp"

namespace keln {

SoftSecurityModel::SoftSecurityModel(AppState& state, QObject* parent) : QObject(parent), _state(state)
{
    connect(&_state, &AppState::changed, this, &SoftSecurityModel::changed);
}

QVariantList SoftSecurityModel::modes() const
{
    QVariantList list;
    // Only these two modes are offered, in this order; each becomes a map with a key and a title
    // for the screen.
    for (const RoutingMode mode : {RoutingMode::everything, RoutingMode::ruDirect})
        list.append(QVariantMap{{QStringLiteral("key"), toQString(name(mode))},
                                {QStringLiteral("title"), toQString(title(mode))}});
    return list;
}

QString SoftSecurityModel::mode() const { return _state.routingModeName(); }
bool SoftSecurityModel::lanAccess() const { return _state.lanAccess(); }

void SoftSecurityModel::chooseMode(const QString& key)
{
    const auto chosen = routingModeNamed(key.toStdString());
    if (!chosen)
        return;
    // Starting from the engine's current options keeps local-network access and every other field
    // as it was.
    RoutingOptions options = _state.engine().routing();
    options.mode = *chosen;
    _state.setRouting(options);
}

void SoftSecurityModel::setLanAccess(bool value)
{
    RoutingOptions options = _state.engine().routing();
    options.lanAccess = value;
    _state.setRouting(options);
}

void SoftSecurityModel::openAndroidSettings()
{
    emit notice(QStringLiteral("Откройте VPN в настройках Android"));
}

} // namespace keln
