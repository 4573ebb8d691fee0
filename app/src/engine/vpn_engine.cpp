/*
 * Drives the VPN life cycle on the application's event loop through coroutines that return
 * QFutures: startup, connecting with a TLS-fragmentation fallback ladder, automatic selection
 * across profiles, status polling, disconnecting and handling of the system proxy. Each connect
 * gets a fresh shared AttemptCancellation token. disconnect and dispose bump _generation so that
 * polls and selection loops in flight drop their results. _pendingConnect, _pendingDisconnect and
 * _pendingSelection hold the running futures; they block overlapping runs and let disconnect wait
 * for them. State changes go through _setState and _notify, which emit changed unless the engine
 * has been disposed.
 */
#include "engine/vpn_engine.hpp"

#include "catalogue/connection_plan.hpp"
#include "catalogue/vpn_location.hpp"
#include "core/background_task.hpp"
#include "core/future_coroutine.hpp"
#include "core/qstring_view.hpp"
#include "documents/connect_request.hpp"
#include "engine/engine_messages.hpp"
#include "engine/network_probe.hpp"
#include "profiles/config_parse_exception.hpp"
#include "service_client/vpn_service_exception.hpp"
#include "stores/config_store.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>

#include <algorithm>
#include <exception>
#include <utility>

namespace keln {
namespace {

// Only VLESS over a non-QUIC transport counts; every other profile skips the TCP pre-check.
bool probedOverTcp(const TunnelProfile& profile)
{
    // WireGuard and QUIC travel over UDP: a TCP probe says nothing about them.
    return profile.vless() && profile.vless()->transport != VlessTransport::quic;
}

} // namespace

QString VpnEngine::attemptName(Attempt attempt)
{
    switch (attempt) {
    case Attempt::ok: return QStringLiteral("ok");
    case Attempt::cancelled: return QStringLiteral("cancelled");
    case Attempt::rejected: return QStringLiteral("rejected");
    case Attempt::noAdapter: return QStringLiteral("noAdapter");
    case Attempt::noTraffic: return QStringLiteral("noTraffic");
    }
    // Reached only for a value outside the listed enumerators.
    return QStringLiteral("rejected");
}

RuntimePaths VpnEngine::defaultRuntimePaths()
{
    std::optional<std::string> rules;
    // The rules directory is passed only when the environment variable is set; otherwise
    // RuntimePaths gets none.
    if (qEnvironmentVariableIsSet(RuntimePaths::rulesDirVariable))
        rules = qEnvironmentVariable(RuntimePaths::rulesDirVariable).toStdString();
    // Without a QCoreApplication instance, the working directory stands in for the executable's
    // folder.
    const QString exeDir = QCoreApplication::instance() != nullptr ? QCoreApplication::applicationDirPath()
                                                                    : QDir::currentPath();
    return RuntimePaths(QDir::toNativeSeparators(exeDir).toStdString(), std::move(rules));
}

VpnEngine::VpnEngine(QObject* parent) : VpnEngine(Parts{}, parent) {}

VpnEngine::VpnEngine(Parts parts, QObject* parent)
    : QObject(parent)
    , _parts(std::move(parts))
    , _health(_parts.deployment)
{
    // A ProxyGuard on the application's data folder is created only when Parts did not supply one.
    if (!_parts.proxyGuard)
        _parts.proxyGuard = std::make_shared<ProxyGuard>();
}

VpnEngine::~VpnEngine() { dispose(); }

// Idempotent, and also called from the destructor. Cancelling the token and bumping the generation
// make running coroutines drop their results. After this, _setState and _notify do nothing, and
// every receiver of changed is disconnected.
void VpnEngine::dispose()
{
    if (_disposed)
        return;
    _disposed = true;
    if (_cancellation)
        _cancellation->cancel();
    ++_generation;
    if (_pollTimer != nullptr)
        _pollTimer->stop();
    QObject::disconnect(this, &VpnEngine::changed, nullptr, nullptr);
}

// ---------------------------------------------------------------- start-up

QFuture<void> VpnEngine::initialize() { return _initialize(); }

QFuture<void> VpnEngine::_initialize()
{
    // The bundled-route upgrade, seeding and load run off the event loop, in that order.
    _profiles = co_await awaitOn(runInBackground([] {
        ConfigStore::upgradeBundledRoutes();
        ConfigStore::seedIfNeeded();
        return ConfigStore::load();
    }),
                                 this);
    // A failed PING yields false, and then no status read, adoption or polling happens.
    _serviceAvailable = co_await awaitOn(_parts.service.isAvailable(), this);
    _notify();

    if (_serviceAvailable) {
        co_await awaitOn(_refreshStats(), this);
        // _refreshStats has just read STATUS, so a connected tunnel here was not started by this
        // run.
        if (_stats.connected()) {
            // A tunnel survived an application restart: take it over.
            auto token = std::make_shared<AttemptCancellation>();
            _cancellation = token;
            _setState(EngineState::connecting);
            const bool healthy = co_await awaitOn(_checkHealth(token, _parts.timing.adoptedHealthLimit), this);
            // If a disconnect cancelled the token during the check, it owns the state, and nothing
            // is set here.
            if (!token->isCancelled()) {
                if (healthy) {
                    _setState(EngineState::connected);
                } else {
                    _lastError = toQString(engine_messages::adoptedWithoutInternet);
                    _setState(EngineState::failed);
                }
            }
        }
        _startPolling();
    }

    // Work is started outside the co_await expressions: a lambda with
    // captures as a temporary inside one is destroyed twice by this
    // compiler's coroutine lowering.
    auto guard = _parts.proxyGuard;
    // Runs even without the service, so a backup left by a previous run still gets its restore
    // attempt.
    auto restore = runInBackground([guard] {
        if (guard->hasPendingRestore())
            guard->restore();
    });
    co_await awaitOn(restore, this);
    // Then reads the current proxy, which may set the dead-proxy error.
    co_await awaitOn(refreshProxyState(), this);
}

// ---------------------------------------------------------------- connect

QFuture<void> VpnEngine::connect(TunnelProfile profile)
{
    // A connect while another runs, or during a disconnect, is ignored rather than queued.
    if (_pendingConnect || _disposed || _state == EngineState::disconnecting)
        return readyFuture();
    // Cancels any earlier token, such as the one from adopting a tunnel at startup, so that
    // coroutine stops changing state.
    if (_cancellation)
        _cancellation->cancel();
    auto token = std::make_shared<AttemptCancellation>();
    _cancellation = token;
    auto run = _runConnect(std::move(profile), std::move(token));
    // A run that completed immediately is not stored, so _pendingConnect holds only a running
    // future.
    if (!run.isFinished())
        _pendingConnect = run;
    return run;
}

QFuture<void> VpnEngine::_runConnect(TunnelProfile profile, Token token)
{
    // Any failure of _connect not caused by cancellation stops the tunnel and ends in failed. An
    // unexpected exception is rethrown after this cleanup so the caller still sees it.
    bool failed = false;
    std::exception_ptr unexpected;
    try {
        co_await awaitOn(_connect(profile, token), this);
    } catch (const VpnServiceException&) {
        failed = true;
    } catch (const ConfigParseException&) {
        failed = true;
    } catch (...) {
        failed = true;
        unexpected = std::current_exception();
    }
    // A cancelled attempt is left to whoever cancelled it.
    if (failed && !token->isCancelled()) {
        try {
            co_await awaitOn(_stopTunnel(), this);
        } catch (const VpnServiceException&) {
            // _stopTunnel has set stopFailed; the next connect retries.
        }
        _lastError = toQString(engine_messages::profileStartFailed);
        _record(QStringLiteral("profile start failed"));
        _setState(EngineState::failed);
    }
    // Cleared before the rethrow, so a failed connect does not block the next one.
    _pendingConnect.reset();
    if (unexpected)
        std::rethrow_exception(unexpected);
}

QFuture<void> VpnEngine::_connect(TunnelProfile profile, Token token)
{
    // A previous DISCONNECT failed, so it is retried first. If it throws again, the exception
    // leaves _connect and _runConnect treats it as a failed start.
    if (_stopFailed) {
        co_await awaitOn(_stopTunnel(), this);
        if (token->isCancelled())
            co_return;
    }

    _record(QStringLiteral("start ") + toQString(name(profile.kind())) + QStringLiteral(": ") + _locationTitle(profile));
    if (const auto& vless = profile.vless())
        _record(QStringLiteral("transport: ") + toQString(name(vless->transport)) + QStringLiteral("; security: ")
                + toQString(name(vless->security)));
    _activeProfile = profile;
    _lastError.reset();
    _setState(EngineState::connecting);
    // Read on every connect, so the routing options reflect the current network.
    _routing.ipv6 = NetworkProbe::hasGlobalIpv6();
    if (token->isCancelled())
        co_return;

    if (probedOverTcp(profile)) {
        const bool reachable = co_await awaitOn(_reachable(profile, token), this);
        if (token->isCancelled() || !reachable)
            co_return;
    }

    // A fixed fragmentation setting gives a single rung. With automatic and packet learned
    // earlier, the order is packet, off, record.
    const auto ladder = _ladderFor(_routing.fragment);
    Attempt result = Attempt::rejected;
    for (std::size_t i = 0; i < ladder.size(); ++i) {
        const TlsFragment rung = ladder[i];
        const bool last = i + 1 == ladder.size();
        _record(QStringLiteral("TLS fragmentation: ") + toQString(name(rung)));
        RoutingOptions options = _routing;
        options.fragment = rung;
        // The last rung gets its own, separate health limit.
        const auto limit = last ? _parts.timing.lastRungHealthLimit : _parts.timing.healthLimit;
        result = co_await awaitOn(_attempt(profile, options, limit, token), this);
        _record(QStringLiteral("result: ") + attemptName(result));
        // Whoever cancelled owns the state and has stopped the tunnel.
        if (result == Attempt::cancelled)
            co_return;
        if (result == Attempt::ok) {
            _connectedAt = QDateTime::currentDateTime();
            _activeFragment = rung;
            // Only an automatic setting learns the working rung, so the next automatic connect
            // tries that rung first.
            if (_routing.fragment == TlsFragment::automatic)
                _learnedFragment = rung;
            _setState(EngineState::connected);
            // The system proxy is taken over only after the state is connected.
            co_await awaitOn(_takeOverSystemProxy(), this);
            if (!token->isCancelled())
                _startPolling();
            co_return;
        }
        // Only noTraffic moves on to the next rung; rejected and noAdapter end the ladder.
        if (result != Attempt::noTraffic || last)
            break;
        // The failed rung's tunnel is stopped before the next CONNECT is sent.
        co_await awaitOn(_stopTunnel(), this);
        if (token->isCancelled())
            co_return;
    }

    // Reached after the last rung or a break; the tunnel is stopped before the error is chosen,
    // and a failing stop throws out to _runConnect.
    co_await awaitOn(_stopTunnel(), this);
    if (token->isCancelled())
        co_return;
    switch (result) {
    case Attempt::rejected:
        // Keeps a message already set by _attempt, taken from the service refusal or from the
        // profile parse error.
        if (!_lastError)
            _lastError = toQString(engine_messages::engineDidNotStart);
        break;
    case Attempt::noAdapter:
        _lastError = toQString(profile.kind() == TunnelKind::wireguard ? engine_messages::wireguardNoAnswer
                                                                  : engine_messages::vlessNoAnswer);
        break;
    case Attempt::noTraffic: _lastError = toQString(engine_messages::noTraffic); break;
    case Attempt::ok:
    case Attempt::cancelled: break;
    }
    _setState(EngineState::failed);
}

QFuture<bool> VpnEngine::_reachable(TunnelProfile profile, Token token)
{
    // _stats is the picture from the latest STATUS answer.
    if (_stats.blocked) {
        // The kill switch lets only the engines out: a probe from here cannot
        // get through, and only a new tunnel lifts the block.
        _record(QStringLiteral("TCP: skipped, kill switch block in force"));
        // Counts as reachable, so the connect goes ahead.
        co_return true;
    }
    const QString host = QString::fromStdString(profile.host());
    const int port = int(profile.port());
    ReachResult reach = co_await awaitOn(NetworkProbe::inspectReach(host, port), this);
    if (token->isCancelled())
        co_return false;
    // A blocked result is tried once more; the first try is logged before the retry.
    if (reach.reach == Reach::blocked) {
        _record(QStringLiteral("TCP attempt 1: ") + QString::fromStdString(reach.detail) + QStringLiteral("; ")
                + QString::number(reach.elapsedMs) + QStringLiteral(" ms; retry"));
        reach = co_await awaitOn(NetworkProbe::inspectReach(host, port), this);
        if (token->isCancelled())
            co_return false;
    }
    QString line = QStringLiteral("TCP: ") + QString::fromStdString(reach.detail) + QStringLiteral("; ")
                 + QString::number(reach.elapsedMs) + QStringLiteral(" ms");
    if (reach.osCode)
        line += QStringLiteral("; OS ") + QString::number(*reach.osCode);
    _record(line);
    if (reach.reach == Reach::ok)
        co_return true;
    // Only ok passes. Unresolved gets its own message, and every other outcome gets the blocked
    // one.
    _lastError = toQString(reach.reach == Reach::unresolved ? engine_messages::unresolved : engine_messages::tcpBlocked);
    _setState(EngineState::failed);
    co_return false;
}

QFuture<VpnEngine::Attempt> VpnEngine::_attempt(TunnelProfile profile, RoutingOptions options,
                                                std::chrono::milliseconds limit, Token token)
{
    std::optional<QString> command;
    std::optional<QString> payload;
    // Building the command or the payload can throw ConfigParseException. That makes the attempt
    // rejected with the parser's message, and no CONNECT is sent.
    try {
        command = QStringLiteral("CONNECT ") + QString::fromStdString(serviceArguments(profile));
        payload = QString::fromStdString(servicePayload(profile, options, _parts.paths));
    } catch (const ConfigParseException& error) {
        _lastError = QString::fromStdString(error.message());
        co_return Attempt::rejected;
    }
    std::optional<QString> refused;
    try {
        co_await awaitOn(_parts.service.send(*command, payload), this);
    } catch (const VpnServiceException& error) {
        refused = QString::fromStdString(error.message());
    }
    // On cancellation, a tunnel the service accepted is stopped here before cancelled is reported.
    if (token->isCancelled()) {
        if (!refused)
            co_await awaitOn(_stopTunnel(), this);
        co_return Attempt::cancelled;
    }
    if (refused) {
        _lastError = refused;
        co_return Attempt::rejected;
    }
    const bool up = co_await awaitOn(_waitForTunnel(token), this);
    // No connected status within tunnelLimit means noAdapter, unless the wait ended because of
    // cancellation.
    if (!up)
        co_return token->isCancelled() ? Attempt::cancelled : Attempt::noAdapter;
    if (token->isCancelled())
        co_return Attempt::cancelled;
    const bool healthy = co_await awaitOn(_checkHealth(token, limit), this);
    // A check that passed just before the cancel must not bring the state
    // back to connected while the engine is being stopped.
    if (token->isCancelled())
        co_return Attempt::cancelled;
    if (healthy)
        co_return Attempt::ok;
    co_return Attempt::noTraffic;
}

std::vector<TlsFragment> VpnEngine::_ladderFor(TlsFragment fragment) const
{
    if (fragment != TlsFragment::automatic)
        return {fragment};
    // Without a learned rung the order is off, packet, record. A learned rung is moved to the
    // front: record gives record, off, packet.
    std::vector<TlsFragment> ladder{TlsFragment::off, TlsFragment::packet, TlsFragment::record};
    if (_learnedFragment) {
        ladder.erase(std::remove(ladder.begin(), ladder.end(), *_learnedFragment), ladder.end());
        ladder.insert(ladder.begin(), *_learnedFragment);
    }
    return ladder;
}

QFuture<bool> VpnEngine::_waitForTunnel(Token token)
{
    // Polls STATUS every tunnelStep until the tunnel is connected, the token is cancelled or the
    // deadline passes. The pause comes first, so the first check happens one step after CONNECT.
    const auto deadline = std::chrono::steady_clock::now() + _parts.timing.tunnelLimit;
    while (!token->isCancelled() && std::chrono::steady_clock::now() < deadline) {
        co_await pause(_parts.timing.tunnelStep, this);
        if (token->isCancelled())
            break;
        co_await awaitOn(_refreshStats(), this);
        if (token->isCancelled())
            break;
        if (_stats.connected())
            co_return true;
    }
    co_return false;
}

QFuture<bool> VpnEngine::_checkHealth(Token token, std::chrono::milliseconds limit)
{
    // The report can arrive after the engine is destroyed, so it goes through a QPointer.
    QPointer<VpnEngine> self(this);
    return _health.check(
        *token,
        [self](int probe, const QString& outcome) {
            if (self)
                self->_record(QStringLiteral("HTTPS ") + QString::number(probe + 1) + QStringLiteral(": ") + outcome);
        },
        limit);
}

// ---------------------------------------------------------------- polling

void VpnEngine::_startPolling()
{
    // A repeated call restarts the existing timer instead of adding a second one.
    if (_disposed)
        return;
    if (_pollTimer == nullptr) {
        _pollTimer = new QTimer(this);
        // The returned future is dropped, so a timer tick does not wait for the poll to finish.
        QObject::connect(_pollTimer, &QTimer::timeout, this, [this] { _refreshStats(); });
    }
    _pollTimer->start(_parts.timing.poll);
}

QFuture<void> VpnEngine::_refreshStats()
{
    if (!_serviceAvailable || _disposed)
        co_return;
    // The generation and token are captured before the await. If either has changed by the time
    // the answer arrives (disconnect, dispose or a new connect), the answer is stale and is
    // dropped.
    const int generation = _generation;
    const Token token = _cancellation;
    std::optional<QString> body;
    try {
        body = co_await awaitOn(_parts.service.send(QStringLiteral("STATUS")), this);
    } catch (const VpnServiceException&) {
        // A failed poll keeps the previous picture; only a real answer
        // declares a tunnel dropped.
    }
    if (!body || _disposed || generation != _generation || token != _cancellation
        || _state == EngineState::disconnecting)
        co_return;
    const bool wasConnected = _stats.connected();
    // While in connected state, a connected tunnel sets the start time once: from the last
    // handshake when there is one, otherwise from now.
    _stats = TunnelStats::parse(body->toStdString());
    if (_stats.connected() && _state == EngineState::connected) {
        if (!_connectedAt)
            _connectedAt = _stats.lastHandshake
                             ? QDateTime::fromSecsSinceEpoch(
                                 std::chrono::duration_cast<std::chrono::seconds>(
                                     _stats.lastHandshake->time_since_epoch())
                                     .count())
                             : QDateTime::currentDateTime();
    } else if (wasConnected && _state == EngineState::connected) {
        // A tunnel that was connected and is no longer reported as connected drops the state to
        // disconnected; _setState already notifies.
        _connectedAt.reset();
        _setState(EngineState::disconnected);
        co_return;
    }
    _notify();
}

// ---------------------------------------------------------------- disconnect

QFuture<void> VpnEngine::disconnect()
{
    // Repeated calls during a running disconnect share its future.
    if (_pendingDisconnect)
        return *_pendingDisconnect;
    auto run = _disconnect();
    if (!run.isFinished())
        _pendingDisconnect = run;
    return run;
}

QFuture<void> VpnEngine::_disconnect()
{
    // The generation is bumped first, so polls and a selection loop in flight discard their
    // results.
    ++_generation;
    if (_cancellation)
        _cancellation->cancel();
    _record(QStringLiteral("cancel/disconnect"));
    _setState(EngineState::disconnecting);

    std::optional<QString> stopError;
    try {
        // DISCONNECT is sent before waiting for the pending connect, so the tunnel goes down while
        // that attempt unwinds.
        co_await awaitOn(_parts.service.send(QStringLiteral("DISCONNECT")), this);
        _stopFailed = false;
    } catch (const VpnServiceException& error) {
        stopError = QString::fromStdString(error.message());
    }
    if (stopError) {
        // A failed stop is remembered: the final state becomes failed, and the next connect
        // retries the stop first.
        _stopFailed = true;
        _lastError = stopError;
    }

    if (_pendingConnect) {
        bool connectFailed = false;
        try {
            // Waiting lets the cancelled attempt finish its last steps before the state below is
            // set.
            co_await awaitOn(*_pendingConnect, this);
        } catch (...) {
            connectFailed = true;
        }
        if (connectFailed)
            _record(QStringLiteral("cancelled failed attempt"));
    }
    if (_pendingSelection) {
        try {
            co_await awaitOn(*_pendingSelection, this);
        } catch (...) {
            // The selection's own caller sees its error.
        }
    }

    // Stats are cleared so that sessionDuration reads zero until the next STATUS answer.
    _stats = TunnelStats{};
    _connectedAt.reset();
    co_await awaitOn(_releaseSystemProxy(), this);
    _setState(_stopFailed ? EngineState::failed : EngineState::disconnected);
    _startPolling();
    _pendingDisconnect.reset();
}

QFuture<void> VpnEngine::_stopTunnel()
{
    // A failure sets _stopFailed and is rethrown; a success clears the flag and the stats.
    try {
        co_await awaitOn(_parts.service.send(QStringLiteral("DISCONNECT")), this);
    } catch (const VpnServiceException&) {
        _stopFailed = true;
        throw;
    }
    _stopFailed = false;
    _stats = TunnelStats{};
}

// ---------------------------------------------------------------- selection

QFuture<bool> VpnEngine::connectBest(std::vector<TunnelProfile> candidates)
{
    // A selection is refused while any connect, disconnect or selection runs, and the call returns
    // false at once.
    if (_selecting || _pendingConnect || _pendingDisconnect || _disposed)
        return readyFuture(false);
    auto run = _runSelection(std::move(candidates));
    if (!run.isFinished())
        _pendingSelection = run;
    return run;
}

QFuture<bool> VpnEngine::_runSelection(std::vector<TunnelProfile> candidates)
{
    _selecting = true;
    // If a disconnect changes the generation during the selection, the queue stops.
    const int gen = _generation;
    auto ordered = ConnectionPlan::order(candidates);
    _record(QStringLiteral("selection: Автовыбор"));
    _setState(EngineState::connecting);
    bool result = false;
    std::exception_ptr unexpected;
    try {
        result = co_await awaitOn(_connectQueue(std::move(ordered), gen), this);
    } catch (...) {
        unexpected = std::current_exception();
    }
    _selecting = false;
    _pendingSelection.reset();
    _notify();
    if (unexpected)
        std::rethrow_exception(unexpected);
    co_return result;
}

QFuture<bool> VpnEngine::_connectQueue(std::vector<TunnelProfile> ordered, int gen)
{
    // Profiles are tried in ConnectionPlan order through connect(), and the first one that ends
    // connected wins. A failed stop also ends the queue.
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        if (_disposed || _generation != gen)
            co_return false;
        if (i > 0)
            _record(QStringLiteral("fallback: ") + _locationTitle(ordered[i]));
        co_await awaitOn(connect(ordered[i]), this);
        if (_generation != gen || _stopFailed)
            co_return false;
        if (_state == EngineState::connected) {
            _record(QStringLiteral("connected via: ") + _locationTitle(ordered[i]));
            co_return true;
        }
    }
    // Only an empty list sets noProfiles. When every candidate has failed, the last attempt's
    // error and failed state stand.
    if (!_disposed && _generation == gen && ordered.empty()) {
        _lastError = toQString(engine_messages::noProfiles);
        _setState(EngineState::failed);
    }
    co_return false;
}

// ---------------------------------------------------------------- profiles

QFuture<void> VpnEngine::reloadProfiles()
{
    _profiles = co_await awaitOn(runInBackground([] { return ConfigStore::load(); }), this);
    _notify();
}

QFuture<void> VpnEngine::removeProfile(TunnelProfile profile)
{
    // Disconnects first only when the removed profile is the connected one, matched by name.
    if (_activeProfile && _activeProfile->name() == profile.name() && _state == EngineState::connected)
        co_await awaitOn(disconnect(), this);
    auto removal = runInBackground([profile] { ConfigStore::remove(profile); });
    co_await awaitOn(removal, this);
    co_await awaitOn(reloadProfiles(), this);
}

// ---------------------------------------------------------------- system proxy

QFuture<void> VpnEngine::refreshProxyState()
{
    auto guard = _parts.proxyGuard;
    auto inspection = runInBackground([guard] { return guard->inspect(); });
    _proxyState = co_await awaitOn(inspection, this);
    // An enabled proxy that no longer answers is reported in _lastError, replacing any earlier
    // message.
    if (_proxyState.server && !_proxyState.alive)
        _lastError = toQString(engine_messages::deadProxyPrefix) + QString::fromStdString(*_proxyState.server)
                   + toQString(engine_messages::deadProxySuffix);
    _notify();
}

QFuture<void> VpnEngine::_takeOverSystemProxy()
{
    // The proxy is suspended only when _manageSystemProxy is set; in either case the proxy state
    // is read afterwards.
    if (_manageSystemProxy) {
        auto guard = _parts.proxyGuard;
        auto suspension = runInBackground([guard] { return guard->suspend(); });
        _suspendedProxy = co_await awaitOn(suspension, this);
    }
    co_await awaitOn(refreshProxyState(), this);
}

QFuture<void> VpnEngine::_releaseSystemProxy()
{
    auto guard = _parts.proxyGuard;
    // restoreChecked runs even when nothing was suspended in this session, because it acts only on
    // the backup file.
    auto restoring = runInBackground([guard] { return guard->restoreChecked(); });
    const ProxyRestore restore = co_await awaitOn(restoring, this);
    // exchange clears the remembered address whatever the restore did.
    const auto suspended = std::exchange(_suspendedProxy, std::nullopt);
    // Only a proxy found dead is worth the warning; one the user changed
    // meanwhile is theirs and fine.
    if (suspended && !restore.restored && restore.foundDead)
        _lastError = toQString(engine_messages::proxyLeftOffPrefix) + QString::fromStdString(*suspended)
                   + toQString(engine_messages::proxyLeftOffSuffix);
    co_await awaitOn(refreshProxyState(), this);
}

// ---------------------------------------------------------------- views

std::chrono::milliseconds VpnEngine::sessionDuration() const
{
    // Zero unless both a start time and a connected tunnel are known; a negative span is clamped
    // to zero.
    if (!_connectedAt || !_stats.connected())
        return std::chrono::milliseconds(0);
    return std::chrono::milliseconds(std::max<qint64>(0, _connectedAt->msecsTo(QDateTime::currentDateTime())));
}

QString VpnEngine::diagnosticReport() const
{
    QString report = QStringLiteral("KELN VPN Zizaz Izad 3.1.4-soft.11\nState: ") + toQString(name(_state))
                   + QStringLiteral("\nProfiles: ") + QString::number(_profiles.size())
                   + QStringLiteral("\nNetwork: unknown\n");
    return report + _diagnostics.lines().join(QLatin1Char('\n'));
}

// ---------------------------------------------------------------- internals

void VpnEngine::_setState(EngineState state)
{
    // After dispose no state is changed, so a late coroutine cannot emit changed.
    if (_disposed)
        return;
    _state = state;
    _notify();
}

void VpnEngine::_record(const QString& message) { _diagnostics.record(message); }

void VpnEngine::_notify()
{
    if (!_disposed)
        emit changed();
}

QString VpnEngine::_locationTitle(const TunnelProfile& profile) const
{
    return QString::fromStdString(VpnLocation::fromProfile(profile).title());
}

} // namespace keln
