/*
 * Holds the application's main state. At start-up it loads settings, subscriptions, profiles and
 * session history, then turns engine profiles into locations that it connects to, disconnects
 * from, probes for latency and uses for public-IP lookups, all as coroutines awaited on this
 * object. Three generation counters let a newer request or dispose() make an older coroutine's
 * result stale, so that coroutine returns without touching state. Engine notifications reach
 * _onEngineChanged, which samples speed, logs finished sessions, clears stale latencies and can
 * start a subscription refresh when the tunnel comes up. Views read maps and labels, and learn of
 * changes through changed() until disposal; failures of calls from the interface come back through
 * operationFinished.
 */
#include "state/app_state.hpp"

#include "state/app_state_messages.hpp"

#include "core/background_task.hpp"
#include "core/future_coroutine.hpp"
#include "core/qstring_view.hpp"
#include "engine/network_probe.hpp"
#include "profiles/config_parse_exception.hpp"
#include "service_client/vpn_service_exception.hpp"
#include "stores/keln_catalog.hpp"
#include "stores/session_log.hpp"
#include "stores/subscription_store.hpp"

#include <algorithm>
#include <exception>
#include <utility>

namespace keln {
namespace {

// Flattens a location into the keys the views read; latencyMs is present only after a measurement,
// so a view can tell an unmeasured location from a measured one.
QVariantMap locationMap(const VpnLocation& location)
{
    QVariantMap map{
        {QStringLiteral("name"), QString::fromStdString(location.profile.name())},
        {QStringLiteral("title"), QString::fromStdString(location.title())},
        {QStringLiteral("countryCode"), QString::fromStdString(location.countryCode)},
        {QStringLiteral("country"), QString::fromStdString(location.country)},
        {QStringLiteral("city"), QString::fromStdString(location.city)},
        {QStringLiteral("managedByKeln"), location.managedByKeln},
        {QStringLiteral("protocol"), QString::fromStdString(location.profile.protocolLabel())},
        {QStringLiteral("kind"), toQString(name(location.profile.kind()))},
    };
    if (location.latencyMs)
        map.insert(QStringLiteral("latencyMs"), *location.latencyMs);
    return map;
}

// Chooses the probe transport: only VLESS profiles whose transport is not QUIC are probed over
// TCP, and every other profile gives false.
bool sendsOverTcp(const TunnelProfile& profile)
{
    return profile.vless() && profile.vless()->transport != VlessTransport::quic;
}

} // namespace

AppState::AppState(QObject* parent) : AppState(Parts{}, parent) {}

// The engine and update service are children of this object, so Qt deletes them with it; the
// elapsed timer started here supplies the monotonic time for speed samples.
AppState::AppState(Parts parts, QObject* parent)
    : QObject(parent)
    , _parts(std::move(parts))
    , _engine(new VpnEngine(_parts.engine, this))
    , _updates(new UpdateService(_parts.updates, this))
    , _catalogChain(this)
{
    _clock.start();
    QObject::connect(_engine, &VpnEngine::changed, this, &AppState::_onEngineChanged);
}

AppState::~AppState() { dispose(); }

// ---------------------------------------------------------------- start-up

QFuture<void> AppState::initialize() { return _initialize(); }

QFuture<void> AppState::_initialize()
{
    // _disposed is checked after the await because dispose() can run while the stores load;
    // returning then leaves no timer running and starts no automatic action.
    co_await awaitOn(_loadStores(true), this);
    if (_disposed)
        co_return;

    _initialized = true;
    _refreshTimer = new QTimer(this);
    // The timer keeps firing, but a refresh starts only while the window is in the foreground and
    // the setting is on.
    QObject::connect(_refreshTimer, &QTimer::timeout, this, [this] {
        if (_foreground && _autoRefreshSubscriptions)
            _startAutomaticRefresh();
    });
    _refreshTimer->start(_parts.timing.subscriptionRefresh);
    _notify();

    // None of these calls is awaited: the kill switch push, IP lookup, latency probe and
    // auto-connect each run on their own after the first notification.
    _pushKillSwitchState();
    // Silent and not awaited: start-up never waits for the update server.
    if (_autoCheckUpdates)
        _updates->check(true);
    refreshPublicIp();
    measureLatency();
    if (_autoConnect)
        _autoConnectIfPossible();
    if (_autoRefreshSubscriptions)
        _startAutomaticRefresh();
}

QFuture<void> AppState::loadStores() { return _loadStores(false); }

// Runs in this order because _rebuildLocations reads the loaded subscriptions to flag managed
// profiles and reads the settings for the last location. withService chooses a full engine
// initialize over a profile reload.
QFuture<void> AppState::_loadStores(bool withService)
{
    _settings = co_await awaitOn(runInBackground([] { return std::shared_ptr<SettingsStore>(SettingsStore::load()); }),
                                 this);
    _applySettings();
    _subscriptions = co_await awaitOn(SubscriptionStore::load(), this);
    // Not a conditional inside the co_await: GCC 12 mishandles its temporary.
    QFuture<void> profiles = withService ? _engine->initialize() : _engine->reloadProfiles();
    co_await awaitOn(profiles, this);
    co_await awaitOn(KelnCatalog::adopt(_subscriptions), this);
    _rebuildLocations();
    _sessions = co_await awaitOn(runInBackground([] { return SessionLog::load(); }), this);
}

// Copies stored settings into fields and into the engine; a missing key takes the default written
// here, for example kill switch off and minimize-to-tray on.
void AppState::_applySettings()
{
    namespace keys = settings_keys;
    _killSwitch = _settings->getBool(keys::killSwitch, false);
    _autoConnect = _settings->getBool(keys::autoConnect, false);
    _minimizeToTray = _settings->getBool(keys::minimizeToTray, true);
    _autoCheckUpdates = _settings->getBool(keys::autoCheckUpdates, true);
    _autoRefreshSubscriptions = _settings->getBool(keys::autoRefreshSubscriptions, true);
    _engine->setManageSystemProxy(_settings->getBool(keys::manageSystemProxy, true));

    RoutingOptions routing;
    // An unknown or missing stored mode name falls back to ruDirect.
    routing.mode = routingModeNamed(_settings->getString(keys::routingMode, QStringLiteral("ruDirect")).toStdString())
                       .value_or(RoutingMode::ruDirect);
    routing.lanAccess = _settings->getBool(keys::lanAccess, true);
    routing.blockAds = _settings->getBool(keys::blockAds, false);
    const QString dns = _settings->getString(keys::customDns, QString());
    if (!dns.isEmpty())
        routing.customDns = dns.toStdString();
    // IPv6 is turned off whatever is stored.
    routing.ipv6 = false;
    // A named fragment setting wins; only when it is empty does the fragmentTls flag choose packet
    // (true) or automatic (false).
    const QString fragment = _settings->getString(keys::tlsFragment, QString());
    if (!fragment.isEmpty())
        routing.fragment = tlsFragmentByName(fragment.toStdString());
    else
        routing.fragment = _settings->getBool(keys::fragmentTls, false) ? TlsFragment::packet : TlsFragment::automatic;
    _engine->setRouting(routing);
}

QFuture<void> AppState::_pushKillSwitchState()
{
    std::optional<QString> failure;
    try {
        // A service error is kept in _killSwitchError and announced; any other exception ends up
        // in the returned future, which no caller here awaits.
        co_await awaitOn(_parts.engine.service.send(_killSwitch ? QStringLiteral("KILLSWITCH on")
                                                                : QStringLiteral("KILLSWITCH off")),
                         this);
    } catch (const VpnServiceException& error) {
        failure = QString::fromStdString(error.message());
    }
    if (failure) {
        _killSwitchError = failure;
        _notify();
    }
}

QFuture<void> AppState::_autoConnectIfPossible()
{
    // The last used location is preferred; when its name matches no location the first one is
    // used, and with no locations nothing happens.
    auto location = _locationNamed(_settings->getString(settings_keys::lastLocation, QString()));
    if (!location && !_locations.empty())
        location = _locations.front();
    if (location)
        return connect(*location);
    return readyFuture();
}

void AppState::dispose()
{
    // Repeat calls do nothing. Bumping the three counters makes any running connect, latency or IP
    // coroutine drop its result when it resumes, and both signals lose every receiver.
    if (_disposed)
        return;
    _disposed = true;
    ++_publicIpGeneration;
    ++_connectGeneration;
    ++_latencyGeneration;
    if (_refreshTimer != nullptr)
        _refreshTimer->stop();
    QObject::disconnect(_engine, &VpnEngine::changed, this, &AppState::_onEngineChanged);
    _engine->dispose();
    QObject::disconnect(this, &AppState::changed, nullptr, nullptr);
    QObject::disconnect(this, &AppState::operationFinished, nullptr, nullptr);
}

// ---------------------------------------------------------------- connection

QFuture<void> AppState::connect(VpnLocation location, bool automatic) { return _connect(std::move(location), automatic); }

QFuture<void> AppState::_connect(VpnLocation location, bool automatic)
{
    // Each connect takes a new generation g, and the previous pending connect is passed on so the
    // new attempt can wait for it before reconnecting.
    const int g = ++_connectGeneration;
    auto selection = _connectSelection(std::move(location), automatic, g, _pendingConnect);
    _pendingConnect = selection;
    _pendingConnectTag = g;
    std::exception_ptr failure;
    try {
        co_await awaitOn(selection, this);
    } catch (...) {
        failure = std::current_exception();
    }
    // The pending future is cleared only if no newer connect has replaced it; the failure is
    // rethrown after this cleanup so the caller still sees it.
    if (_pendingConnectTag == g)
        _pendingConnect.reset();
    if (failure)
        std::rethrow_exception(failure);
}

QFuture<void> AppState::_connectSelection(VpnLocation location, bool automatic, int g,
                                          std::optional<QFuture<void>> previous)
{
    const EngineState effective = _effectiveEngineState();
    const bool previousRunning = previous && !previous->isFinished();
    // A running earlier attempt or an active engine is torn down first: a connected session is
    // logged as a normal end, the engine disconnects, and the earlier attempt is awaited with its
    // errors swallowed.
    if (previousRunning || effective == EngineState::connected || effective == EngineState::connecting
        || effective == EngineState::disconnecting) {
        if (effective == EngineState::connected)
            _recordSession(false);
        co_await awaitOn(_engine->disconnect(), this);
        if (previous) {
            try {
                co_await awaitOn(*previous, this);
            } catch (...) {
                // Its own caller has seen the error.
            }
        }
    }
    // A newer connect or a disconnect during the teardown wins, and this attempt stops before
    // changing the selection.
    if (_connectGeneration != g)
        co_return;

    _selectedLocation = location;
    _sessionStart.reset();
    // The baseline makes the logged session count only its own traffic, as counters minus
    // baseline.
    _baselineStats = _engine->stats();
    _lastUpStats = TunnelStats{};
    _notify();

    bool ok = false;
    // Automatic mode offers every location's profile to the engine, which reports whether one
    // connected; otherwise success is read from the effective state once connect returns.
    if (automatic) {
        std::vector<TunnelProfile> candidates;
        for (const auto& each : _locations)
            candidates.push_back(each.profile);
        ok = co_await awaitOn(_engine->connectBest(std::move(candidates)), this);
    } else {
        co_await awaitOn(_engine->connect(location.profile), this);
        ok = _effectiveEngineState() == EngineState::connected;
    }

    if (_connectGeneration != g)
        co_return;
    if (ok && _engine->activeProfile()) {
        // The start is back-dated by the engine's own session duration so the shown timer matches
        // the engine; a duration of 5000 ms puts the start five seconds before now.
        _sessionStart = QDateTime::currentDateTime().addMSecs(-qint64(_engine->sessionDuration().count()));
        _lastUpStats = _engine->stats();
        // The engine's active profile can differ from the requested one, so the selection follows
        // it and is saved as the last location.
        if (auto found = _locationNamed(QString::fromStdString(_engine->activeProfile()->name()))) {
            _selectedLocation = found;
            _settings->set(settings_keys::lastLocation, QString::fromStdString(found->profile.name()));
            _saveSettings();
            _notify();
        }
    }
    // Runs whatever the outcome, but not when a newer attempt superseded this one.
    refreshPublicIp();
}

QFuture<void> AppState::disconnect() { return _disconnect(); }

QFuture<void> AppState::_disconnect()
{
    // The generation bump stops a running connect at its next check; the session is logged before
    // the engine drops so the counters are still live.
    ++_connectGeneration;
    _recordSession(false);
    co_await awaitOn(_engine->disconnect(), this);
    if (_pendingConnect) {
        try {
            co_await awaitOn(*_pendingConnect, this);
        } catch (...) {
            // The connect's caller sees it.
        }
    }
    refreshPublicIp();
}

QFuture<void> AppState::toggleConnection()
{
    switch (_effectiveEngineState()) {
    // Connecting counts as on, so a toggle cancels it; a toggle while disconnecting is ignored.
    case EngineState::connecting:
    case EngineState::connected: return disconnect();
    case EngineState::disconnecting: return readyFuture();
    case EngineState::disconnected:
    case EngineState::failed:
        if (_selectedLocation)
            return connect(*_selectedLocation);
        return readyFuture();
    }
    // Reached only for a state outside the listed cases.
    return readyFuture();
}

QFuture<void> AppState::selectLocation(VpnLocation location)
{
    // Choosing the location that is already connected does nothing; any other choice, or the same
    // one while not connected, reconnects.
    if (_selectedLocation && _selectedLocation->profile.name() == location.profile.name()
        && status() == VpnStatus::connected)
        return readyFuture();
    return connect(std::move(location));
}

QFuture<void> AppState::connectAutomatically()
{
    if (_locations.empty())
        return readyFuture();
    // The selection, or the first location, is only the nominal target; in automatic mode the
    // engine picks among all locations.
    return connect(_selectedLocation ? *_selectedLocation : _locations.front(), true);
}

QFuture<void> AppState::setRouting(RoutingOptions options)
{
    // The options take effect in the engine at once and are persisted; a connected tunnel is then
    // reconnected to the same location so the new routing applies.
    _engine->setRouting(options);
    namespace keys = settings_keys;
    _settings->set(keys::routingMode, toQString(name(options.mode)));
    _settings->set(keys::lanAccess, options.lanAccess);
    _settings->set(keys::blockAds, options.blockAds);
    _settings->set(keys::tlsFragment, toQString(name(options.fragment)));
    // An absent DNS is stored as an empty string, which _applySettings reads back as no custom
    // DNS.
    _settings->set(keys::customDns, QString::fromStdString(options.customDns.value_or(std::string())));
    _saveSettings();
    _notify();
    if (_selectedLocation && status() == VpnStatus::connected)
        return connect(*_selectedLocation);
    return readyFuture();
}

void AppState::connectLocation(const QString& profileName)
{
    // An unknown name is ignored; otherwise the result arrives through operationFinished with the
    // operation "connect".
    if (auto location = _locationNamed(profileName))
        _reportOutcome(QStringLiteral("connect"), connect(*location));
}

void AppState::selectLocationNamed(const QString& profileName)
{
    if (auto location = _locationNamed(profileName))
        _reportOutcome(QStringLiteral("connect"), selectLocation(*location));
}

void AppState::setRoutingOptions(const QString& mode, bool lanAccess, bool blockAds, const QString& customDns,
                                 const QString& tlsFragment)
{
    RoutingOptions options;
    options.mode = routingModeNamed(mode.toStdString()).value_or(RoutingMode::ruDirect);
    options.lanAccess = lanAccess;
    options.blockAds = blockAds;
    // Blank or whitespace-only text means no custom DNS.
    const QString dns = customDns.trimmed();
    if (!dns.isEmpty())
        options.customDns = dns.toStdString();
    options.fragment = tlsFragmentByName(tlsFragment.toStdString());
    _reportOutcome(QStringLiteral("routing"), setRouting(options));
}

// ---------------------------------------------------------------- settings and views

void AppState::setBoolSetting(const QString& key, bool value)
{
    // Only keys the store accepts as user booleans are written, and only once settings have
    // loaded; three of them also update the cached flags read elsewhere.
    if (!SettingsStore::isUserBooleanKey(key) || !_settings)
        return;
    if (key == settings_keys::autoConnect)
        _autoConnect = value;
    else if (key == settings_keys::minimizeToTray)
        _minimizeToTray = value;
    else if (key == settings_keys::autoCheckUpdates)
        _autoCheckUpdates = value;
    _settings->set(key, value);
    _saveSettings();
    _notify();
}

void AppState::setSection(AppSection section)
{
    if (section == _section)
        return;
    _section = section;
    _notify();
}

void AppState::setSectionName(const QString& sectionName)
{
    if (auto section = appSectionNamed(sectionName.toStdString()))
        setSection(*section);
}

void AppState::setProfileCategory(int category)
{
    // Only categories 0, 1 and 2 are accepted; other values and repeats are ignored without a
    // notification.
    if (category < 0 || category > 2 || category == _profileCategory)
        return;
    _profileCategory = category;
    _notify();
}

QFuture<void> AppState::measureLatency() { return _measureLatency(); }

QFuture<void> AppState::_measureLatency()
{
    if (_locations.empty())
        co_return;
    const int g = ++_latencyGeneration;
    // Each distinct host and port is probed once even when several locations share it, and the
    // results, keyed as "host:port", are matched back to every location.
    std::vector<LatencyBatch::Target> targets;
    for (const auto& location : _locations) {
        LatencyBatch::Target target{location.profile.host(), int(location.profile.port()),
                                    sendsOverTcp(location.profile)};
        const bool seen = std::any_of(targets.begin(), targets.end(),
                                      [&](const auto& each) { return each.key() == target.key(); });
        if (!seen)
            targets.push_back(std::move(target));
    }
    const auto results = co_await awaitOn(NetworkProbe::measureAll(targets), this);
    // Results of a superseded measurement are dropped, for example after an engine state change
    // bumped the counter.
    if (_latencyGeneration != g || _disposed)
        co_return;
    for (auto& location : _locations) {
        const auto found = results.find(location.profile.host() + ":" + std::to_string(location.profile.port()));
        // A location whose endpoint got no result has its latency cleared.
        location.latencyMs = found == results.end() ? std::nullopt : std::optional<int>(found->second);
    }
    // The selection is a separate copy, so it is replaced by the updated entry to show the new
    // latency; if its name has gone, the old copy stays.
    if (_selectedLocation)
        _selectedLocation = _locationNamed(QString::fromStdString(_selectedLocation->profile.name()))
                                .value_or(*_selectedLocation);
    _notify();
}

QFuture<void> AppState::refreshPublicIp() { return _publicIpRefresh(); }

QFuture<void> AppState::_publicIpRefresh()
{
    if (_disposed)
        co_return;
    // Announces first, then waits publicIpPause before querying; a newer request during the pause
    // or the query supersedes this one, so only the latest lookup writes _publicIp.
    const int g = ++_publicIpGeneration;
    _notify();
    co_await pause(_parts.timing.publicIpPause, this);
    if (_disposed || g != _publicIpGeneration)
        co_return;
    const auto address = co_await awaitOn(NetworkProbe::publicIp(_parts.engine.deployment), this);
    if (_disposed || g != _publicIpGeneration)
        co_return;
    _publicIp = address;
    _notify();
}

// ---------------------------------------------------------------- engine notifications

void AppState::_onEngineChanged()
{
    if (_disposed)
        return;
    const bool up = _engine->stats().up;
    // On the change from down to up, once initialized and with auto-refresh on, the first rise
    // always refreshes; later rises refresh only when the gap since the last one exceeds
    // tunnelRefreshSpacing.
    if (up && !_wasUp && _initialized && _autoRefreshSubscriptions) {
        const auto now = QDateTime::currentDateTime();
        if (!_lastTunnelRefresh || _lastTunnelRefresh->secsTo(now) > _parts.timing.tunnelRefreshSpacing.count()) {
            _lastTunnelRefresh = now;
            // Sources that failed outside the tunnel get their chance through it.
            _retryAfter.clear();
            _startAutomaticRefresh();
        }
    }
    _wasUp = up;

    // Counters are kept while up so _recordSession can still use them after the tunnel has gone
    // down.
    if (_sessionStart && up)
        _lastUpStats = _engine->stats();
    _sampleSpeed();

    const EngineState effective = _effectiveEngineState();
    // On any effective state change, running latency probes are made stale and every shown latency
    // is cleared.
    if (effective != _lastEngineState) {
        _lastEngineState = effective;
        ++_latencyGeneration;
        // A latency measured outside the tunnel no longer applies.
        for (auto& location : _locations)
            location.latencyMs.reset();
        if (_selectedLocation)
            _selectedLocation->latencyMs.reset();
    }
    // A change in profile count is the only cue for a rebuild here.
    if (_engine->profiles().size() != _locations.size())
        _rebuildLocations();
    // disconnect() and a new connect clear the start before the engine stops, so a session still
    // open when the engine reports disconnected is logged as interrupted.
    if (_engine->state() == EngineState::disconnected && _sessionStart)
        _recordSession(true);
    _notify();
}

void AppState::_recordSession(bool interrupted)
{
    // The start is taken and cleared before anything else, so a session is never logged twice;
    // sessions too short for isRecordable are dropped after that.
    if (!_sessionStart || !_selectedLocation)
        return;
    const QDateTime start = *std::exchange(_sessionStart, std::nullopt);
    // Live counters while up, otherwise the last ones seen while up.
    const TunnelStats& counters = _engine->stats().up ? _engine->stats() : _lastUpStats;
    const qint64 seconds = start.secsTo(QDateTime::currentDateTime());
    if (!SessionLog::isRecordable(seconds))
        return;
    const VpnLocation& location = *_selectedLocation;
    ConnectionRecord record;
    record.serverId = QString::fromStdString(location.profile.name());
    record.countryCode = QString::fromStdString(location.countryCode);
    record.country = QString::fromStdString(location.country);
    record.city = QString::fromStdString(location.city);
    record.startedAt = start;
    record.duration = seconds;
    record.downloadGb = ConnectionRecord::bytesToGb(counters.rx - _baselineStats.rx);
    record.uploadGb = ConnectionRecord::bytesToGb(counters.tx - _baselineStats.tx);
    record.protocol = QString::fromStdString(location.profile.protocolLabel());
    record.interrupted = interrupted;
    // Appends and reloads the log in the background without holding up the caller, then replaces
    // _sessions with the reloaded list.
    [](AppState* self, ConnectionRecord record) -> QFuture<void> {
        try {
            auto appended = runInBackground([record] {
                SessionLog::append(record);
                return SessionLog::load();
            });
            self->_sessions = co_await awaitOn(appended, self);
        } catch (const std::exception&) {
            // The history is a convenience: a full disk must not break the
            // connection flow.
            co_return;
        }
        self->_notify();
    }(this, std::move(record));
}

void AppState::_sampleSpeed()
{
    // Feeds the meter with monotonic nanoseconds and byte counters; the combined speed is download
    // plus upload.
    const std::chrono::nanoseconds at(_clock.nsecsElapsed());
    const bool connected = status() == VpnStatus::connected;
    const TunnelStats& current = stats();
    _meter.sample(connected, at, current.rx, current.tx);
    _speedMbps = _meter.rxMbps + _meter.txMbps;
    if (!connected) {
        _series.clear();
        _lastSeriesAt = at;
        return;
    }
    // One point at most per second and at most 60 points, so the series covers about the last
    // minute, with the oldest point dropped first.
    if (_meter.valid && at - _lastSeriesAt > std::chrono::microseconds(999'999)) {
        if (_series.size() >= 60)
            _series.removeFirst();
        _series.append(_speedMbps);
        _lastSeriesAt = at;
    }
}

void AppState::_rebuildLocations()
{
    // Measured latencies are carried over by profile name, so a rebuild does not wipe them.
    std::map<std::string, std::optional<int>> latencies;
    for (const auto& location : _locations)
        latencies[location.profile.name()] = location.latencyMs;

    std::vector<VpnLocation> rebuilt;
    for (const auto& profile : _engine->profiles()) {
        // A profile counts as managed when any KELN subscription lists its name among its profile
        // ids.
        const bool managed = std::any_of(_subscriptions.begin(), _subscriptions.end(), [&](const auto& source) {
            return source.isKeln
                && std::find(source.profileIds.begin(), source.profileIds.end(), profile.name())
                       != source.profileIds.end();
        });
        VpnLocation location = VpnLocation::fromProfile(profile, managed);
        if (auto found = latencies.find(profile.name()); found != latencies.end())
            location.latencyMs = found->second;
        rebuilt.push_back(std::move(location));
    }
    _locations = std::move(rebuilt);

    // The current selection's name is kept, else the saved last location; when the name matches
    // nothing, the first location is selected.
    const QString wanted = _selectedLocation ? QString::fromStdString(_selectedLocation->profile.name())
                         : _settings           ? _settings->getString(settings_keys::lastLocation, QString())
                                               : QString();
    _selectedLocation = _locationNamed(wanted);
    if (!_selectedLocation && !_locations.empty())
        _selectedLocation = _locations.front();
}

// ---------------------------------------------------------------- helpers

std::optional<VpnLocation> AppState::_locationNamed(const QString& profileName) const
{
    const std::string wanted = profileName.toStdString();
    for (const auto& location : _locations)
        if (location.profile.name() == wanted)
            return location;
    return std::nullopt;
}

EngineState AppState::_effectiveEngineState() const
{
    return effectiveEngineState(_engine->state(), _engine->selecting());
}

VpnStatus AppState::status() const { return vpnStatusFor(_effectiveEngineState()); }

void AppState::_notify()
{
    if (!_disposed)
        emit changed();
}

void AppState::_saveSettings()
{
    if (_settings)
        _settings->save();
}

void AppState::_reportOutcome(const QString& operation, QFuture<void> work)
{
    // Awaits the work detached and turns its failure into text: parse and service errors give
    // their own message, other exceptions the generic sentence, and an abandoned operation reports
    // nothing; an empty error means success.
    [](AppState* self, QString operation, QFuture<void> work) -> QFuture<void> {
        QString error;
        try {
            co_await awaitOn(work, self);
        } catch (const ConfigParseException& failure) {
            error = QString::fromStdString(failure.message());
        } catch (const VpnServiceException& failure) {
            error = QString::fromStdString(failure.message());
        } catch (const AbandonedError&) {
            co_return;
        } catch (const std::exception&) {
            error = toQString(genericFailure);
        }
        if (!self->_disposed)
            emit self->operationFinished(operation, error);
    }(this, operation, std::move(work));
}

QString AppState::sessionLabelFor(std::chrono::milliseconds duration)
{
    // Hours are not wrapped at a day: 90061000 ms gives "25:01:01", and a negative duration shows
    // as 00:00:00.
    const qint64 total = std::max<qint64>(0, std::chrono::duration_cast<std::chrono::seconds>(duration).count());
    return QStringLiteral("%1:%2:%3")
        .arg(total / 3600, 2, 10, QLatin1Char('0'))
        .arg((total / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(total % 60, 2, 10, QLatin1Char('0'));
}

QString AppState::sessionLabel() const { return sessionLabelFor(sessionDuration()); }
QString AppState::statusName() const { return toQString(name(status())); }
QString AppState::rxLabel() const { return QString::fromStdString(TunnelStats::formatBytes(stats().rx)); }
QString AppState::txLabel() const { return QString::fromStdString(TunnelStats::formatBytes(stats().tx)); }
QString AppState::totalLabel() const
{
    return QString::fromStdString(TunnelStats::formatBytes(stats().rx + stats().tx));
}
QString AppState::sectionName() const { return toQString(name(_section)); }
QString AppState::routingModeName() const { return toQString(name(_engine->routing().mode)); }
QString AppState::customDns() const { return QString::fromStdString(_engine->routing().customDns.value_or("")); }
QString AppState::tlsFragmentName() const { return toQString(name(_engine->routing().fragment)); }
QString AppState::systemProxy() const
{
    return QString::fromStdString(_engine->proxyState().server.value_or(std::string()));
}

QVariantList AppState::locationList() const
{
    QVariantList list;
    for (const auto& location : _locations)
        list.append(locationMap(location));
    return list;
}

QVariantMap AppState::selectedLocationMap() const
{
    return _selectedLocation ? locationMap(*_selectedLocation) : QVariantMap();
}

QVariantList AppState::subscriptionList() const
{
    QVariantList list;
    for (const auto& source : _subscriptions) {
        QStringList ids;
        for (const auto& id : source.profileIds)
            ids.append(QString::fromStdString(id));
        // profileCount is derived from the ids, and updatedAt appears only when it is known.
        QVariantMap map{
            {QStringLiteral("id"), QString::fromStdString(source.id)},
            {QStringLiteral("name"), QString::fromStdString(source.name)},
            {QStringLiteral("url"), QString::fromStdString(source.url)},
            {QStringLiteral("profileIds"), ids},
            {QStringLiteral("profileCount"), int(ids.size())},
            {QStringLiteral("isKeln"), source.isKeln},
        };
        if (source.updatedAt)
            map.insert(QStringLiteral("updatedAt"), *source.updatedAt);
        list.append(map);
    }
    return list;
}

QVariantList AppState::sessionList() const
{
    QVariantList list;
    for (const auto& record : _sessions)
        list.append(QVariantMap{
            {QStringLiteral("serverId"), record.serverId},
            {QStringLiteral("countryCode"), record.countryCode},
            {QStringLiteral("country"), record.country},
            {QStringLiteral("city"), record.city},
            {QStringLiteral("startedAt"), record.startedAt},
            {QStringLiteral("duration"), record.duration},
            {QStringLiteral("downloadGb"), record.downloadGb},
            {QStringLiteral("uploadGb"), record.uploadGb},
            {QStringLiteral("protocol"), record.protocol},
            {QStringLiteral("interrupted"), record.interrupted},
        });
    return list;
}

} // namespace keln
