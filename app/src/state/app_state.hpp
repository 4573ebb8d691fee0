#pragma once
// The one object the whole user interface reads and calls. It owns the
// tunnel engine, the settings, the subscription sources and the locations,
// turns user actions into engine operations, records finished sessions,
// samples the transfer rates and announces every change through `changed`.
//
// QML reads the properties below and calls the invokable methods; C++ callers
// may use the typed operations, which return futures.
#include "catalogue/vpn_location.hpp"
#include "core/operation_chain.hpp"
#include "core/settings_store.hpp"
#include "data/models/connection_record.hpp"
#include "data/models/vpn_status.hpp"
#include "deployment/deployment.hpp"
#include "documents/routing_options.hpp"
#include "engine/vpn_engine.hpp"
#include "update/update_service.hpp"
#include "netcheck/traffic_meter.hpp"
#include "netcheck/tunnel_stats.hpp"
#include "profiles/profile_import_result.hpp"
#include "state/app_section.hpp"
#include "state/keln_catalogue_receiver.hpp"
#include "stores/subscription_refresh.hpp"
#include "stores/subscription_source.hpp"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace keln {

class AppState : public QObject, public KelnCatalogueReceiver {
    Q_OBJECT
    Q_PROPERTY(bool initialized READ initialized NOTIFY changed)
    // "disconnected", "connecting", "connected" or "disconnecting".
    Q_PROPERTY(QString status READ statusName NOTIFY changed)
    Q_PROPERTY(QString lastError READ lastErrorText NOTIFY changed)
    Q_PROPERTY(bool serviceAvailable READ serviceAvailable NOTIFY changed)
    Q_PROPERTY(QString sessionLabel READ sessionLabel NOTIFY changed)
    Q_PROPERTY(qint64 rxBytes READ rxBytes NOTIFY changed)
    Q_PROPERTY(qint64 txBytes READ txBytes NOTIFY changed)
    Q_PROPERTY(qint64 totalBytes READ totalBytes NOTIFY changed)
    Q_PROPERTY(QString rxLabel READ rxLabel NOTIFY changed)
    Q_PROPERTY(QString txLabel READ txLabel NOTIFY changed)
    Q_PROPERTY(QString totalLabel READ totalLabel NOTIFY changed)
    Q_PROPERTY(double speedMbps READ speedMbps NOTIFY changed)
    Q_PROPERTY(QList<double> speedSeries READ speedSeries NOTIFY changed)
    // Each location: name (the profile's, its identity), title, countryCode,
    // country, city, latencyMs (absent when unmeasured, negative when the
    // server did not answer), managedByKeln, protocol, kind ("wireguard" or
    // "vless").
    Q_PROPERTY(QVariantList locations READ locationList NOTIFY changed)
    // The selected location in the same form; empty when none.
    Q_PROPERTY(QVariantMap selectedLocation READ selectedLocationMap NOTIFY changed)
    // Each source: id, name, url, profileIds, profileCount, updatedAt (a
    // date, absent before the first refresh), isKeln.
    Q_PROPERTY(QVariantList subscriptions READ subscriptionList NOTIFY changed)
    Q_PROPERTY(bool refreshingSubscriptions READ refreshingSubscriptions NOTIFY changed)
    Q_PROPERTY(QString subscriptionError READ subscriptionErrorText NOTIFY changed)
    // Each record: serverId, countryCode, country, city, startedAt,
    // duration (seconds), downloadGb, uploadGb, protocol, interrupted;
    // newest first.
    Q_PROPERTY(QVariantList sessions READ sessionList NOTIFY changed)
    // "home", "locations", "favorites", "statistics", "subscription",
    // "security", "connections", "settings" or "support".
    Q_PROPERTY(QString section READ sectionName WRITE setSectionName NOTIFY changed)
    Q_PROPERTY(int profileCategory READ profileCategory WRITE setProfileCategory NOTIFY changed)
    Q_PROPERTY(bool foreground READ foreground WRITE setForeground NOTIFY changed)
    Q_PROPERTY(bool killSwitch READ killSwitch NOTIFY changed)
    Q_PROPERTY(QString killSwitchError READ killSwitchErrorText NOTIFY changed)
    Q_PROPERTY(bool autoConnect READ autoConnect NOTIFY changed)
    Q_PROPERTY(bool minimizeToTray READ minimizeToTray NOTIFY changed)
    Q_PROPERTY(bool autoCheckUpdates READ autoCheckUpdates NOTIFY changed)
    Q_PROPERTY(bool autoRefreshSubscriptions READ autoRefreshSubscriptions WRITE setSubscriptionAutoRefresh
                   NOTIFY changed)
    // Routing as stored: "everything" or "ruDirect"; "off", "auto",
    // "packet" or "record".
    Q_PROPERTY(QString routingMode READ routingModeName NOTIFY changed)
    Q_PROPERTY(bool lanAccess READ lanAccess NOTIFY changed)
    Q_PROPERTY(bool blockAds READ blockAds NOTIFY changed)
    Q_PROPERTY(QString customDns READ customDns NOTIFY changed)
    Q_PROPERTY(QString tlsFragment READ tlsFragmentName NOTIFY changed)
    // The engine's system proxy inspection: the enabled proxy ("" without
    // one) and whether it answers.
    Q_PROPERTY(QString systemProxy READ systemProxy NOTIFY changed)
    Q_PROPERTY(bool systemProxyAlive READ systemProxyAlive NOTIFY changed)
    // The last public address found, "" while unknown.
    Q_PROPERTY(QString publicIp READ publicIpText NOTIFY changed)

public:
    struct Timing {
        std::chrono::milliseconds subscriptionRefresh{60'000};
        std::chrono::milliseconds publicIpPause{600};
        // A source refreshed less than this long ago is left alone by the
        // automatic refresh and by a repeated sign-in.
        std::chrono::seconds subscriptionFreshness{30 * 60};
        std::chrono::seconds retryAfter{120};
        // At most one refresh per this period when the tunnel comes up.
        std::chrono::seconds tunnelRefreshSpacing{30};
    };

    struct Parts {
        VpnEngine::Parts engine;
        Timing timing;
        UpdateService::Options updates = UpdateService::Options::fromDeployment();
    };

    explicit AppState(QObject* parent = nullptr);
    explicit AppState(Parts parts, QObject* parent = nullptr);
    ~AppState() override;

    // Loads settings, subscriptions, profiles and history, asks the service
    // for its state and sends the kill-switch setting once.
    QFuture<void> initialize();
    // The stores alone (settings, subscriptions, profiles, history), without
    // the service, timers or network: for the command line.
    QFuture<void> loadStores();
    // Idempotent; after it nothing is published.
    Q_INVOKABLE void dispose();

    // --- connection -----------------------------------------------------
    // `automatic` selects among all locations instead of the given one.
    QFuture<void> connect(VpnLocation location, bool automatic = false);
    Q_INVOKABLE QFuture<void> disconnect();
    Q_INVOKABLE QFuture<void> toggleConnection();
    QFuture<void> selectLocation(VpnLocation location);
    Q_INVOKABLE QFuture<void> connectAutomatically();
    QFuture<void> setRouting(RoutingOptions options);
    // The QML forms, by the profile's name (a location's `name`); unknown
    // names do nothing.
    Q_INVOKABLE void connectLocation(const QString& profileName);
    Q_INVOKABLE void selectLocationNamed(const QString& profileName);
    Q_INVOKABLE void setRoutingOptions(const QString& mode, bool lanAccess, bool blockAds, const QString& customDns,
                                       const QString& tlsFragment);

    // --- settings and views -----------------------------------------------
    // Only "autoConnect", "minimizeToTray", "notifications" and
    // "autoCheckUpdates"; any other key changes nothing.
    Q_INVOKABLE void setBoolSetting(const QString& key, bool value);
    void setForeground(bool value);
    void setSection(AppSection section);
    void setProfileCategory(int category);
    Q_INVOKABLE QFuture<void> measureLatency();
    Q_INVOKABLE QFuture<void> refreshPublicIp();
    Q_INVOKABLE QString diagnosticReport() const { return _engine->diagnosticReport(); }

    // --- subscriptions --------------------------------------------------
    QFuture<ProfileImportResult> refreshSubscription(SubscriptionSource source);
    // The number of profiles refreshed. A manual run with a failure ends
    // with "Не удалось обновить подписку. Прежние профили сохранены.".
    QFuture<int> refreshSubscriptions(bool automatic = false);
    QFuture<void> removeSubscription(SubscriptionSource source);
    // A subscription address (https://...) or pasted links.
    QFuture<ProfileImportResult> importHubText(QString text, QString name);
    QFuture<void> setKelnAccount(std::optional<QString> catalogueUrl, std::optional<QString> accountId) override;
    void setSubscriptionAutoRefresh(bool value);
    // The QML forms: failures end in `changed` with the message as the
    // finished signal's text.
    Q_INVOKABLE void refreshSubscriptionById(const QString& id);
    Q_INVOKABLE void refreshAllSubscriptions();
    Q_INVOKABLE void removeSubscriptionById(const QString& id);
    Q_INVOKABLE void importText(const QString& text, const QString& name);

    // --- typed views ----------------------------------------------------
    VpnEngine& engine() { return *_engine; }
    UpdateService& updates() { return *_updates; }
    const VpnEngine& engine() const { return *_engine; }
    bool initialized() const { return _initialized; }
    bool disposed() const { return _disposed; }
    VpnStatus status() const;
    const TunnelStats& stats() const { return _engine->stats(); }
    const std::optional<QString>& lastError() const { return _engine->lastError(); }
    std::chrono::milliseconds sessionDuration() const { return _engine->sessionDuration(); }
    QString sessionLabel() const;
    static QString sessionLabelFor(std::chrono::milliseconds duration);
    const std::vector<VpnLocation>& locations() const { return _locations; }
    const std::optional<VpnLocation>& selected() const { return _selectedLocation; }
    const std::vector<SubscriptionSource>& subscriptions() const { return _subscriptions; }
    const QList<ConnectionRecord>& sessions() const { return _sessions; }
    const std::optional<QDateTime>& sessionStart() const { return _sessionStart; }
    const std::optional<QString>& killSwitchError() const { return _killSwitchError; }
    const std::optional<QString>& subscriptionError() const { return _subscriptionError; }
    const std::optional<QString>& publicIp() const { return _publicIp; }
    AppSection section() const { return _section; }
    bool refreshingSubscriptions() const { return !_refreshing.empty(); }

    QString statusName() const;
    QString lastErrorText() const { return lastError().value_or(QString()); }
    bool serviceAvailable() const { return _engine->serviceAvailable(); }
    qint64 rxBytes() const { return stats().rx; }
    qint64 txBytes() const { return stats().tx; }
    qint64 totalBytes() const { return stats().rx + stats().tx; }
    QString rxLabel() const;
    QString txLabel() const;
    QString totalLabel() const;
    double speedMbps() const { return _speedMbps; }
    // Two samples a second apart make a rate; before that it means nothing.
    bool meterValid() const { return _meter.valid; }
    const TrafficMeter& meter() const { return _meter; }
    QList<double> speedSeries() const { return _series; }
    QVariantList locationList() const;
    QVariantMap selectedLocationMap() const;
    QVariantList subscriptionList() const;
    QString subscriptionErrorText() const { return _subscriptionError.value_or(QString()); }
    QVariantList sessionList() const;
    QString sectionName() const;
    void setSectionName(const QString& name);
    int profileCategory() const { return _profileCategory; }
    bool foreground() const { return _foreground; }
    bool killSwitch() const { return _killSwitch; }
    QString killSwitchErrorText() const { return _killSwitchError.value_or(QString()); }
    bool autoConnect() const { return _autoConnect; }
    bool minimizeToTray() const { return _minimizeToTray; }
    bool autoCheckUpdates() const { return _autoCheckUpdates; }
    bool autoRefreshSubscriptions() const { return _autoRefreshSubscriptions; }
    QString routingModeName() const;
    bool lanAccess() const { return _engine->routing().lanAccess; }
    bool blockAds() const { return _engine->routing().blockAds; }
    QString customDns() const;
    QString tlsFragmentName() const;
    QString systemProxy() const;
    bool systemProxyAlive() const { return _engine->proxyState().alive; }
    QString publicIpText() const { return _publicIp.value_or(QString()); }

signals:
    void changed();
    // The outcome of an operation started from QML: "" on success, else the
    // sentence to show.
    void operationFinished(const QString& operation, const QString& error);

private:
    QFuture<void> _initialize();
    QFuture<void> _loadStores(bool withService);
    void _applySettings();
    QFuture<void> _pushKillSwitchState();
    QFuture<void> _autoConnectIfPossible();
    QFuture<void> _connect(VpnLocation location, bool automatic);
    QFuture<void> _connectSelection(VpnLocation location, bool automatic, int g,
                                    std::optional<QFuture<void>> previous);
    QFuture<void> _disconnect();
    QFuture<void> _publicIpRefresh();
    QFuture<void> _measureLatency();
    void _onEngineChanged();
    void _recordSession(bool interrupted);
    void _sampleSpeed();
    void _rebuildLocations();
    std::optional<VpnLocation> _locationNamed(const QString& profileName) const;
    EngineState _effectiveEngineState() const;
    void _notify();
    void _saveSettings();
    void _reportOutcome(const QString& operation, QFuture<void> work);

    QFuture<ProfileImportResult> _refreshSubscription(SubscriptionSource source);
    QFuture<int> _refreshSubscriptions(bool automatic);
    QFuture<void> _removeSubscription(SubscriptionSource source);
    QFuture<ProfileImportResult> _importHubText(QString text, QString name);
    QFuture<void> _setKelnAccount(std::optional<QString> catalogueUrl, std::optional<QString> accountId);
    void _startAutomaticRefresh();
    QFuture<void> _afterProfilesChanged();
    QFuture<void> _storeRefreshed(SubscriptionRefreshResult refreshed);
    const SubscriptionSource* _sourceWithId(const std::string& id) const;

    Parts _parts;
    VpnEngine* _engine;
    UpdateService* _updates;
    std::shared_ptr<SettingsStore> _settings;
    bool _disposed = false;
    bool _initialized = false;
    AppSection _section = AppSection::home;
    int _profileCategory = 0;
    std::vector<VpnLocation> _locations;
    std::optional<VpnLocation> _selectedLocation;
    std::vector<SubscriptionSource> _subscriptions;
    bool _foreground = true;
    bool _autoRefreshSubscriptions = true;
    bool _killSwitch = false;
    bool _autoConnect = false;
    bool _minimizeToTray = true;
    bool _autoCheckUpdates = true;
    std::optional<QString> _killSwitchError;
    QList<ConnectionRecord> _sessions;
    std::optional<QDateTime> _sessionStart;
    TunnelStats _baselineStats;
    TunnelStats _lastUpStats;
    TrafficMeter _meter;
    QElapsedTimer _clock;
    double _speedMbps = 0;
    QList<double> _series;
    std::chrono::nanoseconds _lastSeriesAt{0};
    bool _wasUp = false;
    std::optional<QDateTime> _lastTunnelRefresh;
    std::optional<EngineState> _lastEngineState;
    int _connectGeneration = 0;
    std::optional<QFuture<void>> _pendingConnect;
    int _pendingConnectTag = 0;
    int _latencyGeneration = 0;
    int _publicIpGeneration = 0;
    std::optional<QString> _publicIp;
    QTimer* _refreshTimer = nullptr;

    std::map<std::string, QFuture<ProfileImportResult>> _refreshing;
    std::map<std::string, QDateTime> _retryAfter;
    std::set<std::string> _removedSources;
    OperationChain _catalogChain;
    std::optional<QString> _subscriptionError;
};

} // namespace keln
