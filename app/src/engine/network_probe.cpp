/*
 * Runs network checks off the event loop and returns them as futures: latency by TCP connect or by
 * a ping process, TCP reachability, and the public address. latency and measureAll both go through
 * latencyNow, which picks _tcpLatency or _icmpLatency. publicIp works differently: it chains HTTP
 * requests through PublicIpRun on the caller's event loop and tries each deployment URL in turn
 * until one yields an accepted address. The probe pool is created on first use.
 */
#include "engine/network_probe.hpp"

#include "core/deployment_tls.hpp"
#include "netcheck/ipv6_addresses.hpp"
#include "netcheck/ping_command.hpp"
#include "netcheck/ping_output.hpp"
#include "netcheck/public_ip_answer.hpp"
#include "netcheck/reach_probe.hpp"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QPromise>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

namespace keln {
namespace {

constexpr int pingLimitMs = 5000;
constexpr int publicIpLimitMs = 5000;
constexpr qint64 publicIpBodyLimit = 4096;

// Probes block on sockets and processes; they get threads of their own so
// the shared pool stays free (measureAll runs its six workers beside them).
QThreadPool& probePool()
{
    // Created on the first call and never deleted, so the returned reference stays valid for the
    // rest of the process.
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(8);
        return p;
    }();
    return *pool;
}

// One service after the other; each gets its own client and time limit.
class PublicIpRun : public std::enable_shared_from_this<PublicIpRun> {
public:
    PublicIpRun(std::vector<std::string> urls, QSslConfiguration tls)
        : _urls(std::move(urls))
        , _tls(std::move(tls))
    {
        _promise.start();
    }

    QFuture<std::optional<QString>> future() { return _promise.future(); }

    // Each call uses up one URL, and nullopt results once none are left. An error, a non-200
    // status, an oversize body or a rejected answer all lead back here from the finished handler,
    // so the run ends either with the first accepted address or with none.
    void next()
    {
        if (_index >= _urls.size()) {
            finish(std::nullopt);
            return;
        }
        const QUrl url(QString::fromStdString(_urls[_index++]));
        // A fresh manager for each request, created on the calling thread; it is released with
        // deleteLater in the finished handler.
        auto* client = new QNetworkAccessManager;
        QNetworkRequest request(url);
        request.setRawHeader("user-agent", "KELN-VPN");
        request.setSslConfiguration(_tls);
        // Redirects are not followed: a 3xx keeps its own status, which is not 200, so that
        // service is skipped.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply* reply = client->get(request);
        auto body = std::make_shared<QByteArray>();
        // The timer is a child of the reply, so it goes away with the reply. On timeout, abort
        // ends the reply with an error, and the run moves on to the next URL.
        auto* timer = new QTimer(reply);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, reply, &QNetworkReply::abort);
        timer->start(publicIpLimitMs);
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, body] {
            // Reads at most one byte past the limit, which is enough to detect an oversize body.
            // For example, with a limit of 4096 and 4000 bytes already held, at most 97 more are
            // read; once 4097 are held, the reply is aborted.
            body->append(reply->read(publicIpBodyLimit + 1 - body->size()));
            if (body->size() > publicIpBodyLimit)
                reply->abort();
        });
        // The finished handler captures a shared_ptr to the run, which keeps it alive between
        // requests after publicIp has dropped its own pointer.
        auto self = shared_from_this();
        QObject::connect(reply, &QNetworkReply::finished, client, [self, client, reply, body] {
            std::optional<std::string> address;
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (reply->error() == QNetworkReply::NoError && status == 200) {
                // Drains whatever readyRead had not yet taken, with the same one-past-the-limit
                // bound, so an answer that arrives all at once is still size-checked.
                body->append(reply->read(publicIpBodyLimit + 1 - body->size()));
                if (body->size() <= publicIpBodyLimit)
                    address = PublicIpAnswer::accept(std::string_view(body->constData(), std::size_t(body->size())));
            }
            client->deleteLater();
            if (address)
                self->finish(QString::fromStdString(*address));
            else
                self->next();
        });
    }

private:
    void finish(std::optional<QString> address)
    {
        _promise.addResult(std::move(address));
        _promise.finish();
    }

    std::vector<std::string> _urls;
    QSslConfiguration _tls;
    std::size_t _index = 0;
    QPromise<std::optional<QString>> _promise;
};

} // namespace

int NetworkProbe::_tcpLatency(const std::string& host, int port)
{
    return ReachProbe::tcpLatency(host, port);
}

// Returns -1 for an unacceptable host, a non-zero or abnormal exit, a timeout, or output without a
// time. Returns -2 when no ping program is found or it does not start within the limit.
int NetworkProbe::_icmpLatency(const std::string& host)
{
    // The host comes from a link or a file: never let it reach the command
    // as anything but a host.
    if (!PingOutput::isAcceptableHost(host))
        return -1;
    const auto program = PingCommand::program();
    if (!program)
        return -2;
    QStringList arguments;
    for (const auto& a : PingCommand::arguments(host))
        arguments << QString::fromStdString(a);
    QProcess ping;
    ping.setProcessChannelMode(QProcess::SeparateChannels);
    ping.setStandardInputFile(QProcess::nullDevice());
    ping.start(QString::fromStdString(*program), arguments, QIODevice::ReadOnly);
    if (!ping.waitForStarted(pingLimitMs))
        return -2;
    // On timeout the process is killed and then waited for without a limit, so it has exited
    // before ping goes out of scope.
    if (!ping.waitForFinished(pingLimitMs)) {
        ping.kill();
        ping.waitForFinished(-1);
        return -1;
    }
    if (ping.exitStatus() != QProcess::NormalExit || ping.exitCode() != 0)
        return -1;
    const QByteArray bytes = ping.readAllStandardOutput();
    const auto output = PingCommand::decodeOutput(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    return PingOutput::latencyMs(output).value_or(-1);
}

// Any ICMP failure, including -1 from _icmpLatency, is reported as -2. Callers therefore see -1
// only for an empty host or from the TCP path.
int NetworkProbe::latencyNow(const std::string& host, int port, bool tcp)
{
    if (host.empty())
        return -1;
    if (tcp)
        return _tcpLatency(host, port);
    const int icmp = _icmpLatency(host);
    return icmp < 0 ? -2 : icmp;
}

QFuture<int> NetworkProbe::latency(const QString& host, int port, bool tcp)
{
    // The host is converted to std::string before the task is queued, so the worker never touches
    // the caller's QString.
    return QtConcurrent::run(&probePool(), [host = host.toStdString(), port, tcp] { return latencyNow(host, port, tcp); });
}

QFuture<std::map<std::string, int>> NetworkProbe::measureAll(const std::vector<LatencyBatch::Target>& targets)
{
    // targets is captured by copy, so the caller's vector may go away before the task runs.
    return QtConcurrent::run(&probePool(), [targets] {
        return LatencyBatch::run(targets, [](const LatencyBatch::Target& t) { return latencyNow(t.host, t.port, t.tcp); });
    });
}

QFuture<ReachResult> NetworkProbe::inspectReach(const QString& host, int port)
{
    return QtConcurrent::run(&probePool(), [host = host.toStdString(), port] { return ReachProbe::inspect(host, port); });
}

QFuture<std::optional<QString>> NetworkProbe::publicIp(const Deployment& deployment)
{
    // The future is taken before next() starts the first request. The shared_ptr held here is then
    // dropped, and the run lives on through the handler's captured self.
    auto run = std::make_shared<PublicIpRun>(deployment.publicIpUrls, DeploymentTls(deployment).configuration());
    auto future = run->future();
    run->next();
    return future;
}

bool NetworkProbe::hasGlobalIpv6()
{
    return Ipv6Addresses::hasGlobal();
}

} // namespace keln
