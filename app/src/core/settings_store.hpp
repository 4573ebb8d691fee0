#pragma once
// The application's settings ("settings.json"): one JSON object kept in memory,
// saved whole. Readers apply the default of a key when it is missing or has
// another type.
#include "core/write_queue.hpp"

#include <QFuture>
#include <QString>
#include <QStringList>

#include <memory>
#include <nlohmann/json.hpp>

namespace keln {

namespace settings_keys {
inline const QString killSwitch = QStringLiteral("killSwitch");
inline const QString autoConnect = QStringLiteral("autoConnect");
inline const QString launchAtStartup = QStringLiteral("launchAtStartup");
inline const QString minimizeToTray = QStringLiteral("minimizeToTray");
inline const QString notifications = QStringLiteral("notifications");
inline const QString autoCheckUpdates = QStringLiteral("autoCheckUpdates");
inline const QString autoRefreshSubscriptions = QStringLiteral("autoRefreshSubscriptions");
inline const QString upgradeDismissed = QStringLiteral("upgradeDismissed");
inline const QString manageSystemProxy = QStringLiteral("manageSystemProxy");
inline const QString favorites = QStringLiteral("favorites");
inline const QString routingMode = QStringLiteral("routingMode");
inline const QString lanAccess = QStringLiteral("lanAccess");
inline const QString blockAds = QStringLiteral("blockAds");
inline const QString customDns = QStringLiteral("customDns");
inline const QString tlsFragment = QStringLiteral("tlsFragment");
inline const QString fragmentTls = QStringLiteral("fragmentTls");
inline const QString lastLocation = QStringLiteral("lastLocation");
} // namespace settings_keys

class SettingsStore {
public:
    static constexpr const char* fileName = "settings.json";

    // Never fails: a missing or damaged file gives an empty store, and the
    // damaged file stays until the next save replaces it.
    static std::unique_ptr<SettingsStore> load();

    // The value when it is a non-empty text, else `fallback`.
    QString getString(const QString& key, const QString& fallback) const;
    // With the key's own default.
    QString getString(const QString& key) const;
    bool getBool(const QString& key, bool fallback) const;
    bool getBool(const QString& key) const;
    // The text items of a list, other items dropped; empty for anything else.
    QStringList getStringList(const QString& key) const;

    bool set(const QString& key, bool value);
    QString set(const QString& key, const QString& value);
    QStringList set(const QString& key, const QStringList& value);

    // Writes the object as it is now. File-system failures are swallowed (the
    // values stay in memory); the future completes once the write is done.
    QFuture<void> save();

    // The keys the general boolean setter of the application state may change.
    static bool isUserBooleanKey(const QString& key);

private:
    SettingsStore() = default;

    nlohmann::ordered_json _values = nlohmann::ordered_json::object();
    WriteQueue _writes;
};

} // namespace keln
