#pragma once
// The application side of one tunnel: turns "connect this profile" into the
// guarded sequence of probes and attempts against the service, falls back
// through TLS-fragmentation variants and candidate profiles, confirms that
// the internet is reachable through the tunnel, polls the counters and
// notices a tunnel that dropped by itself. Expected failures end as a
// Russian sentence in `lastError` and the state `failed`, never as an
// exception to the caller.
#include "data/models/engine_state.hpp"
#include "deployment/deployment.hpp"
#include "documents/routing_options.hpp"
#include "documents/runtime_paths.hpp"
#include "engine/attempt_cancellation.hpp"
#include "engine/diagnostic_log.hpp"
#include "engine/keln_service_client.hpp"
#include "engine/proxy_guard.hpp"
#include "engine/tunnel_health.hpp"
#include "netcheck/tunnel_stats.hpp"
#include "profiles/tunnel_profile.hpp"

#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace keln {

class VpnEngine : public QObject {
    Q_OBJECT
public:
    // The waits the engine imposes; tests shorten them.
    struct Timing {
        std::chrono::milliseconds poll{1000};
        std::chrono::milliseconds tunnelStep{700};
        std::chrono::milliseconds tunnelLimit{20'000};
        std::chrono::milliseconds healthLimit{10'000};
        std::chrono::milliseconds lastRungHealthLimit{15'000};
        std::chrono::milliseconds adoptedHealthLimit{12'000};
    };

    // What the engine talks to. The defaults are the application's own.
    struct Parts {
        KelnServiceClient service;
        Deployment deployment = Deployment::current();
        RuntimePaths paths = defaultRuntimePaths();
        // Built lazily on a worker thread when absent: the system proxy
        // calls block.
        std::shared_ptr<ProxyGuard> proxyGuard;
        Timing timing;
    };

    // Result of one attempt at one fragmentation setting.
    enum class Attempt { ok, cancelled, rejected, noAdapter, noTraffic };
    static QString attemptName(Attempt attempt); // "ok", as the log shows it

    explicit VpnEngine(QObject* parent = nullptr);
    explicit VpnEngine(Parts parts, QObject* parent = nullptr);
    ~VpnEngine() override;

    static RuntimePaths defaultRuntimePaths();

    // Loads the profiles, adopts a tunnel left running, restores a pending
    // system-proxy backup.
    QFuture<void> initialize();
    // Ends when the sequence has ended, successfully or not.
    QFuture<void> connect(TunnelProfile profile);
    // True when one of the candidates connected.
    QFuture<bool> connectBest(std::vector<TunnelProfile> candidates);
    // Concurrent calls share one run.
    QFuture<void> disconnect();
    QFuture<void> reloadProfiles();
    QFuture<void> removeProfile(TunnelProfile profile);
    QFuture<void> refreshProxyState();
    // Idempotent; after it nothing is published.
    void dispose();

    EngineState state() const { return _state; }
    const TunnelStats& stats() const { return _stats; }
    const std::optional<TunnelProfile>& activeProfile() const { return _activeProfile; }
    const std::vector<TunnelProfile>& profiles() const { return _profiles; }
    const std::optional<QString>& lastError() const { return _lastError; }
    bool serviceAvailable() const { return _serviceAvailable; }
    bool selecting() const { return _selecting; }
    int generation() const { return _generation; }
    bool disposed() const { return _disposed; }
    bool stopFailed() const { return _stopFailed; }
    const QStringList& diagnostics() const { return _diagnostics.lines(); }
    const std::optional<QDateTime>& connectedAt() const { return _connectedAt; }
    const ProxyState& proxyState() const { return _proxyState; }
    const std::optional<std::string>& suspendedProxy() const { return _suspendedProxy; }
    TlsFragment activeFragment() const { return _activeFragment; }
    const std::optional<TlsFragment>& learnedFragment() const { return _learnedFragment; }
    const Timing& timing() const { return _parts.timing; }

    const RoutingOptions& routing() const { return _routing; }
    void setRouting(const RoutingOptions& routing) { _routing = routing; }
    bool manageSystemProxy() const { return _manageSystemProxy; }
    void setManageSystemProxy(bool value) { _manageSystemProxy = value; }

    // Zero unless connected with a fresh handshake.
    std::chrono::milliseconds sessionDuration() const;
    QString diagnosticReport() const;

    // The order of fragmentation settings to try.
    std::vector<TlsFragment> _ladderFor(TlsFragment fragment) const;

signals:
    void changed();

private:
    using Token = std::shared_ptr<AttemptCancellation>;

    QFuture<void> _initialize();
    QFuture<void> _runConnect(TunnelProfile profile, Token token);
    QFuture<void> _connect(TunnelProfile profile, Token token);
    QFuture<Attempt> _attempt(TunnelProfile profile, RoutingOptions options, std::chrono::milliseconds limit,
                              Token token);
    QFuture<bool> _waitForTunnel(Token token);
    QFuture<bool> _checkHealth(Token token, std::chrono::milliseconds limit);
    QFuture<bool> _reachable(TunnelProfile profile, Token token);
    void _startPolling();
    QFuture<void> _refreshStats();
    QFuture<void> _disconnect();
    QFuture<void> _stopTunnel();
    QFuture<bool> _connectQueue(std::vector<TunnelProfile> ordered, int gen);
    QFuture<bool> _runSelection(std::vector<TunnelProfile> candidates);
    QFuture<void> _takeOverSystemProxy();
    QFuture<void> _releaseSystemProxy();
    void _setState(EngineState state);
    void _record(const QString& message);
    void _notify();
    QString _locationTitle(const TunnelProfile& profile) const;

    Parts _parts;
    TunnelHealth _health;
    EngineState _state = EngineState::disconnected;
    TunnelStats _stats;
    std::optional<TunnelProfile> _activeProfile;
    std::vector<TunnelProfile> _profiles;
    std::optional<QString> _lastError;
    bool _serviceAvailable = false;
    bool _selecting = false;
    int _generation = 0;
    bool _disposed = false;
    bool _stopFailed = false;
    DiagnosticLog _diagnostics;
    std::optional<QDateTime> _connectedAt;
    ProxyState _proxyState;
    bool _manageSystemProxy = true;
    std::optional<std::string> _suspendedProxy;
    RoutingOptions _routing;
    TlsFragment _activeFragment = TlsFragment::off;
    std::optional<TlsFragment> _learnedFragment;
    QTimer* _pollTimer = nullptr;
    Token _cancellation;
    std::optional<QFuture<void>> _pendingConnect;
    std::optional<QFuture<void>> _pendingDisconnect;
    std::optional<QFuture<bool>> _pendingSelection;
};

} // namespace keln
