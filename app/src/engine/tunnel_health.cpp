/*
 * Checks that HTTP requests get through the tunnel by fetching every deployment health URL at once
 * and resolving a bool future. HealthRun holds the one-shot promise. The first status that
 * HealthAnswer::proves finishes it true, while the shared timer, a cancellation from the token, or
 * the last probe ending without proof finishes it false. Once closed, finish drops later reports
 * and results, detaches from the token, stops the timer and aborts replies still running. Each
 * probe reports its outcome at most once, and the timer reports "timeout" for those that had not
 * yet reported.
 */
#include "engine/tunnel_health.hpp"

#include "core/deployment_tls.hpp"
#include "netcheck/health_answer.hpp"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QPromise>
#include <QTimer>

#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace keln {
namespace {

// The state of one check: a result that can be completed only once, the
// requests in flight, and which probes have reported.
class HealthRun : public std::enable_shared_from_this<HealthRun> {
public:
    explicit HealthRun(TunnelHealth::Report report)
        : _report(std::move(report))
    {
        _promise.start();
    }

    QFuture<bool> future() { return _promise.future(); }

    void start(const Deployment& deployment, const DeploymentTls& tls, AttemptCancellation& token,
               std::chrono::milliseconds limit)
    {
        const auto& urls = deployment.healthUrls;
        // Counts probes that have not yet concluded; when it reaches zero without proof, the run
        // finishes false.
        _running = int(urls.size());
        if (urls.empty()) {
            finish(false);
            return;
        }
        std::weak_ptr<HealthRun> weak = weak_from_this();
        // Only a weak pointer is captured, so the token's listener does not keep the run alive.
        _unsubscribe = token.listen([weak] {
            if (auto self = weak.lock())
                self->finish(false);
        });
        // If the run was already finished by the time listen returns, no timer or request is
        // started.
        if (!_open)
            return;
        _timer = new QTimer;
        _timer->setSingleShot(true);
        // The handler's strong reference keeps the run alive until finish releases the timer.
        // count is taken by value, so the handler holds no reference to the deployment.
        QObject::connect(_timer, &QTimer::timeout, _timer, [self = shared_from_this(), count = int(urls.size())] {
            if (!self->_open)
                return;
            // insert(i).second is true only for probes that have not reported yet, which keeps
            // each probe to a single report.
            for (int i = 0; i < count; ++i)
                if (self->_reported.insert(i).second && self->_open)
                    self->_report(i, QStringLiteral("timeout"));
            self->finish(false);
        });
        _timer->start(limit);
        const QSslConfiguration configuration = tls.configuration();
        // Stops creating probes once the run is closed.
        for (int i = 0; i < int(urls.size()) && _open; ++i)
            probe(i, QUrl(QString::fromStdString(urls[std::size_t(i)])), configuration, limit);
    }

private:
    void probe(int index, const QUrl& url, const QSslConfiguration& tls, std::chrono::milliseconds limit)
    {
        // A client per probe: each has a network thread of its own, so the two
        // handshakes run side by side. One shared client does them in turn,
        // which made a connect on a busy machine slower.
        auto* client = new QNetworkAccessManager;
        // Direct connections only: the request must take the tunnel's routes,
        // not a system proxy.
        client->setProxy(QNetworkProxy::NoProxy);
        // The transfer timeout equals the whole limit, so a stalled probe also ends with an error
        // near the deadline, independently of the shared timer.
        client->setTransferTimeout(int(limit.count()));
        QNetworkRequest request(url);
        request.setRawHeader("user-agent", "KELN-VPN-Lab");
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setSslConfiguration(tls);
        QNetworkReply* reply = client->get(request);
        _replies.emplace_back(reply);
        // Both metaDataChanged and finished can fire for the same reply, and this flag makes
        // conclude act only once.
        auto concluded = std::make_shared<bool>(false);
        auto conclude = [self = shared_from_this(), index, client, reply, concluded] {
            if (*concluded)
                return;
            *concluded = true;
            const QVariant head = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            // A reply with no status head is passed on as nullopt.
            const std::optional<int> status = head.isValid() ? std::optional(head.toInt()) : std::nullopt;
            if (self->_open) {
                self->_reported.insert(index);
                self->_report(index, QString::fromStdString(HealthAnswer::outcome(status)));
                if (HealthAnswer::proves(status))
                    self->finish(true);
            }
            // Only the status head is needed, so the reply is aborted as soon as it has concluded.
            reply->abort();
            client->deleteLater();
            // After a true finish this call does nothing, because finish returns early once the
            // run is closed.
            if (--self->_running == 0)
                self->finish(false);
        };
        // The response head decides; the body is never waited for.
        QObject::connect(reply, &QNetworkReply::metaDataChanged, client, [reply, conclude] {
            if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
                conclude();
        });
        QObject::connect(reply, &QNetworkReply::finished, client, conclude);
    }

    void finish(bool value)
    {
        if (!_open)
            return;
        _open = false;
        if (_timer) {
            _timer->stop();
            _timer->deleteLater();
            _timer = nullptr;
        }
        if (_unsubscribe) {
            // Moved out and cleared before being called, so the unsubscribe runs exactly once.
            auto unsubscribe = std::move(_unsubscribe);
            _unsubscribe = nullptr;
            unsubscribe();
        }
        _promise.addResult(value);
        _promise.finish();
        // Forced close: requests still in flight are aborted at once.
        auto replies = std::move(_replies);
        // The loop runs over a moved-out copy, so nothing the aborted replies trigger can change
        // the vector being iterated. QPointer entries for replies already deleted are null and
        // skipped.
        for (const auto& reply : replies)
            if (reply && reply->isRunning())
                reply->abort();
    }

    TunnelHealth::Report _report;
    QPromise<bool> _promise;
    bool _open = true;
    int _running = 0;
    std::set<int> _reported;
    std::vector<QPointer<QNetworkReply>> _replies;
    QTimer* _timer = nullptr;
    std::function<void()> _unsubscribe;
};

} // namespace

TunnelHealth::TunnelHealth(const Deployment& deployment)
    : _deployment(deployment)
    , _tls(deployment)
{
}

QFuture<bool> TunnelHealth::check(AttemptCancellation& token, Report report, std::chrono::milliseconds limit) const
{
    // An already-cancelled token yields a ready false without starting any request or report.
    if (token.isCancelled())
        return QtFuture::makeReadyFuture(false);
    auto run = std::make_shared<HealthRun>(std::move(report));
    auto future = run->future();
    // The local shared_ptr is dropped on return; the timer and reply handlers keep the run alive
    // until the outcome is settled.
    run->start(_deployment, _tls, token, limit);
    return future;
}

} // namespace keln
