/*
 * Runs one subscription download as a parentless QObject driven by socket signals and two timers.
 * start checks the address and sends the first request; each request opens a fresh TLS socket,
 * writes a hand-built GET once encrypted, and feeds every received piece into an
 * HttpResponseReader. onProgress decides after each piece: a 200 head moves to body reading, a
 * redirect is resolved, re-checked and sent on a new socket, any other status fails. Outcomes go
 * through succeed or fail into finish, which sets _done so later signals are ignored.
 */
#include "stores/subscription_fetch.hpp"

#include "catalogue/subscription_messages.hpp"
#include "core/deployment_tls.hpp"
#include "deployment/deployment.hpp"
#include "profiles/config_parse_exception.hpp"
#include "stores/subscription_address.hpp"

#include <keln/text.hpp>

#include <QSslSocket>

#include <exception>

namespace keln {
namespace {

// Large enough for a fast line, small enough that the socket never holds
// much past the cap before it is checked.
constexpr qint64 readBufferBytes = 256 * 1024;

// Only these five codes are followed; any other non-200 status, such as 300 or 304, is reported as
// a provider error.
bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

} // namespace

SubscriptionFetch::Options SubscriptionFetch::defaultOptions(const std::vector<std::string>& extraCaFiles)
{
    // A copy of the deployment, so the extra CA files widen only these options.
    Deployment deployment = Deployment::current();
    deployment.caCertificates.insert(deployment.caCertificates.end(), extraCaFiles.begin(), extraCaFiles.end());
    Options options;
    options.userAgent = deployment.subscriptionUserAgent;
    options.ssl = DeploymentTls(deployment).configuration();
    return options;
}

QFuture<std::string> SubscriptionFetch::start(std::string_view url, Options options)
{
    // No parent owns the object; finish ends it with deleteLater.
    auto* fetch = new SubscriptionFetch(std::move(options));
    auto future = fetch->_promise.future();
    try {
        fetch->_url = SubscriptionAddress::checked(url);
    } catch (const ConfigParseException& e) {
        // A refused address resolves the future at once with the check's message; no timer runs
        // and no socket is opened.
        fetch->fail(e.message());
        return future;
    }
    // Started once here and never restarted, so the overall limit spans every redirect.
    fetch->_overallTimer.start(fetch->_options.timeouts.overall);
    fetch->sendRequest();
    return future;
}

SubscriptionFetch::SubscriptionFetch(Options options)
    : _options(std::move(options))
{
    _promise.start();
    _phaseTimer.setSingleShot(true);
    _overallTimer.setSingleShot(true);
    connect(&_phaseTimer, &QTimer::timeout, this, &SubscriptionFetch::onPhaseTimeout);
    connect(&_overallTimer, &QTimer::timeout, this, [this] { fail(subscription_messages::fetchFailed); });
}

void SubscriptionFetch::sendRequest()
{
    ++_requests;
    // A fresh reader per request, capped at maxBytes, so nothing of a redirect response mixes into
    // the next one.
    _response.emplace(std::size_t(maxBytes));
    _socket = new QSslSocket(this);
    _socket->setSslConfiguration(_options.ssl);
    _socket->setReadBufferSize(readBufferBytes);
    connect(_socket, &QSslSocket::encrypted, this, &SubscriptionFetch::onEncrypted);
    connect(_socket, &QSslSocket::readyRead, this, &SubscriptionFetch::onReadyRead);
    connect(_socket, &QSslSocket::disconnected, this, &SubscriptionFetch::onClosed);
    connect(_socket, &QSslSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        // The request asks for "connection: close", so a peer closing is how a close-framed body
        // ends; it is handled like the disconnected signal.
        if (error == QAbstractSocket::RemoteHostClosedError)
            onClosed();
        else
            fail(subscription_messages::fetchFailed); // refused, unreachable, or a certificate not trusted
    });
    _phase = Phase::connecting;
    _phaseTimer.start(_options.timeouts.connect);
    // A URL without an explicit port gives 443.
    const int port = _url.port(443);
    _socket->connectToHostEncrypted(_url.host(QUrl::FullyEncoded), quint16(port));
}

void SubscriptionFetch::onEncrypted()
{
    // A late encrypted signal after finishing or after the phase has moved on is ignored.
    if (_done || _phase != Phase::connecting)
        return;
    QByteArray target = _url.path(QUrl::FullyEncoded).toUtf8();
    if (target.isEmpty())
        target = "/";
    if (_url.hasQuery())
        target += "?" + _url.query(QUrl::FullyEncoded).toUtf8();
    // The checked address has no user information, so the authority is host and port.
    const QByteArray request = "GET " + target + " HTTP/1.1\r\n"
        + "host: " + _url.authority(QUrl::FullyEncoded).toUtf8() + "\r\n"
        + "user-agent: " + QByteArray::fromStdString(_options.userAgent) + "\r\n"
        + "cache-control: no-cache\r\n"
        + "accept-encoding: identity\r\n"
        + "connection: close\r\n\r\n";
    _socket->write(request);
    _phase = Phase::awaitingHead;
    // start restarts the single-shot timer, so the head limit replaces the connect limit.
    _phaseTimer.start(_options.timeouts.head);
}

void SubscriptionFetch::onReadyRead()
{
    if (_done)
        return;
    const QByteArray bytes = _socket->readAll();
    _response->feed(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    onProgress();
}

void SubscriptionFetch::onClosed()
{
    if (_done)
        return;
    // Whatever arrived with the close belongs to the response.
    const QByteArray bytes = _socket->readAll();
    _response->feed(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    // endOfStream finishes a close-framed body or marks the unfinished response malformed, and
    // onProgress then acts on that state.
    _response->endOfStream();
    onProgress();
    // A close that leaves the fetch undecided fails it.
    if (!_done)
        fail(subscription_messages::fetchFailed);
}

void SubscriptionFetch::onProgress()
{
    if (_done)
        return;
    switch (_response->state()) {
    case HttpResponseReader::State::malformed:
        fail(subscription_messages::fetchFailed);
        return;
    case HttpResponseReader::State::tooLarge:
        // A redirect or an error page is refused for what it is, not its size.
        if (!_response->headRead() || _response->status() == 200) {
            fail(subscription_messages::responseTooLarge);
            return;
        }
        break;
    default:
        break;
    }
    // onHead changes the phase or finishes the fetch, so it runs at most once per request.
    if (_phase == Phase::awaitingHead && _response->headRead())
        onHead();
    if (_done || _phase != Phase::readingBody)
        return;
    if (_response->state() != HttpResponseReader::State::complete) {
        // Every piece that leaves the body incomplete restarts the piece timer; the first one
        // replaces the head timer.
        _phaseTimer.start(_options.timeouts.piece);
        return;
    }
    const std::string& body = _response->body();
    if (!text::isValidUtf8(body)) {
        fail(subscription_messages::fetchFailed);
        return;
    }
    succeed(body);
}

void SubscriptionFetch::onHead()
{
    const int code = _response->status();
    if (isRedirect(code)) {
        followRedirect();
    } else if (code != 200) {
        // Example: a 404 gives the provider prefix followed by "404.".
        fail(std::string(subscription_messages::providerHttpPrefix) + std::to_string(code) + ".");
    } else {
        _phase = Phase::readingBody;
    }
}

void SubscriptionFetch::followRedirect()
{
    const auto locations = _response->values("location");
    if (locations.empty()) {
        // A redirect status without any location field is reported with the too-many-redirects
        // message.
        fail(subscription_messages::tooManyRedirects);
        return;
    }
    // Several targets: which one the provider meant is anyone's guess.
    if (locations.size() > 1) {
        fail(subscription_messages::fetchFailed);
        return;
    }
    try {
        const QUrl target = _url.resolved(QUrl::fromEncoded(QByteArray::fromStdString(locations.front())));
        _url = SubscriptionAddress::checked(target.toString(QUrl::FullyEncoded).toStdString());
    } catch (const ConfigParseException& e) {
        fail(e.message());
        return;
    }
    // _requests counts requests already sent: after the fifth, a further redirect fails, giving
    // the first request and four redirects.
    if (_requests >= maxRequests) {
        fail(subscription_messages::tooManyRedirects);
        return;
    }
    // Every request has its own connection, so the redirect's body is never read.
    dropSocket();
    sendRequest();
}

void SubscriptionFetch::onPhaseTimeout()
{
    if (!_done)
        fail(subscription_messages::fetchFailed);
}

void SubscriptionFetch::dropSocket()
{
    if (_socket == nullptr)
        return;
    // Cut first, so nothing the old socket emits reaches this fetch any more.
    disconnect(_socket, nullptr, this, nullptr);
    // Closing inside one of the socket's own signals is left to the next turn
    // of the loop, when the socket is no longer on the stack.
    QMetaObject::invokeMethod(
        _socket, [socket = _socket] {
            socket->abort();
            socket->deleteLater();
        },
        Qt::QueuedConnection);
    // Cleared at once so sendRequest can make the next socket straight away.
    _socket = nullptr;
}

void SubscriptionFetch::succeed(std::string text)
{
    _promise.addResult(std::move(text));
    finish();
}

void SubscriptionFetch::fail(std::string_view message)
{
    _promise.setException(std::make_exception_ptr(ConfigParseException(message)));
    finish();
}

void SubscriptionFetch::finish()
{
    // Set before anything else so signals raised during teardown return early.
    _done = true;
    _phaseTimer.stop();
    _overallTimer.stop();
    dropSocket();
    _promise.finish();
    // Deferred, because finish can run inside a signal of the socket or a timer this object owns.
    deleteLater();
}

} // namespace keln
