#pragma once
// Proves that the internet is reachable through a freshly started tunnel:
// two connectivity-check addresses are fetched at once, directly (no proxy),
// and the first "204" passes the check.
#include "core/deployment_tls.hpp"
#include "deployment/deployment.hpp"
#include "engine/attempt_cancellation.hpp"

#include <QFuture>
#include <QString>

#include <chrono>
#include <functional>

namespace keln {

class TunnelHealth {
public:
    // Probe index and "HTTP 204", "HTTP 302", "unavailable" or "timeout";
    // at most once per probe and never after the result is decided.
    using Report = std::function<void(int probe, const QString& outcome)>;

    explicit TunnelHealth(const Deployment& deployment = Deployment::current());

    // Resolves on the calling thread's event loop within `limit`.
    QFuture<bool> check(AttemptCancellation& token, Report report, std::chrono::milliseconds limit) const;

private:
    const Deployment& _deployment;
    // Built by the first check and kept: every connect checks again.
    DeploymentTls _tls;
};

} // namespace keln
