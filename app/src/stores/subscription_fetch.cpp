#include "stores/subscription_fetch.hpp"

#include "catalogue/subscription_messages.hpp"
#include "core/deployment_tls.hpp"
#include "deployment/deployment.hpp"
#include "profiles/config_parse_exception.hpp"
#include "stores/subscription_address.hpp"

#include <keln/text.hpp>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <exception>

namespace keln {
namespace {

// Large enough for a fast line, small enough that the cap is checked long
// before the network thread has buffered much past it.
constexpr qint64 readBufferBytes = 256 * 1024;

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

} // namespace

SubscriptionFetch::Options SubscriptionFetch::defaultOptions(const std::vector<std::string>& extraCaFiles)
{
    Deployment deployment = Deployment::current();
    deployment.caCertificates.insert(deployment.caCertificates.end(), extraCaFiles.begin(), extraCaFiles.end());
    Options options;
    options.userAgent = deployment.subscriptionUserAgent;
    options.ssl = DeploymentTls::configuration(deployment);
    return options;
}

QFuture<std::string> SubscriptionFetch::start(std::string_view url, Options options)
{
    auto* fetch = new SubscriptionFetch(std::move(options));
    auto future = fetch->_promise.future();
    try {
        fetch->_url = SubscriptionAddress::checked(url);
    } catch (const ConfigParseException& e) {
        fetch->fail(e.message());
        return future;
    }
    fetch->_overallTimer.start(fetch->_options.timeouts.overall);
    fetch->sendRequest();
    return future;
}

SubscriptionFetch::SubscriptionFetch(Options options)
    : _options(std::move(options))
    , _manager(new QNetworkAccessManager(this))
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
    QNetworkRequest request(_url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("user-agent", QByteArray::fromStdString(_options.userAgent));
    request.setRawHeader("cache-control", "no-cache");
    request.setSslConfiguration(_options.ssl);
    _reply = _manager->get(request);
    _reply->setReadBufferSize(readBufferBytes);
    _phase = Phase::connecting;
    _phaseTimer.start(_options.timeouts.connect);
    connect(_reply, &QNetworkReply::requestSent, this, [this] {
        if (_phase == Phase::connecting) {
            _phase = Phase::awaitingHead;
            _phaseTimer.start(_options.timeouts.head);
        }
    });
    connect(_reply, &QNetworkReply::metaDataChanged, this, &SubscriptionFetch::onHead);
    connect(_reply, &QNetworkReply::readyRead, this, &SubscriptionFetch::onReadyRead);
    connect(_reply, &QNetworkReply::finished, this, &SubscriptionFetch::onFinished);
}

void SubscriptionFetch::onHead()
{
    if (_done || (_phase != Phase::connecting && _phase != Phase::awaitingHead))
        return;
    const QVariant status = _reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return;
    const int code = status.toInt();
    if (isRedirect(code)) {
        followRedirect();
    } else if (code != 200) {
        fail(std::string(subscription_messages::providerHttpPrefix) + std::to_string(code) + ".");
    } else {
        _phase = Phase::readingBody;
        _phaseTimer.start(_options.timeouts.piece);
    }
}

void SubscriptionFetch::followRedirect()
{
    if (!_reply->hasRawHeader("location")) {
        fail(subscription_messages::tooManyRedirects);
        return;
    }
    // Of repeated location lines Qt keeps the last; it is checked like any.
    const QByteArray location = _reply->rawHeader("location");
    try {
        const QUrl target = _url.resolved(QUrl::fromEncoded(location));
        _url = SubscriptionAddress::checked(target.toString(QUrl::FullyEncoded).toStdString());
    } catch (const ConfigParseException& e) {
        fail(e.message());
        return;
    }
    if (_requests >= maxRequests) {
        fail(subscription_messages::tooManyRedirects);
        return;
    }
    _phase = Phase::draining;
    if (_reply->isFinished()) {
        dropReply();
        sendRequest();
        return;
    }
    _reply->readAll();
    _phaseTimer.start(_options.timeouts.drain);
}

void SubscriptionFetch::onReadyRead()
{
    if (_done)
        return;
    if (_phase == Phase::draining) {
        _reply->readAll();
        return;
    }
    if (_phase != Phase::readingBody)
        return;
    _body += _reply->readAll();
    if (_body.size() > maxBytes) {
        fail(subscription_messages::responseTooLarge);
        return;
    }
    _phaseTimer.start(_options.timeouts.piece);
}

void SubscriptionFetch::onFinished()
{
    if (_done)
        return;
    QNetworkReply* const reply = _reply;
    if (_phase == Phase::connecting || _phase == Phase::awaitingHead) {
        // The head may arrive together with the end of a short response.
        onHead();
        if (_done || _reply != reply)
            return;
        if (_phase == Phase::connecting || _phase == Phase::awaitingHead) {
            fail(subscription_messages::fetchFailed);
            return;
        }
    }
    if (_phase == Phase::draining) {
        dropReply();
        sendRequest();
        return;
    }
    onReadyRead();
    if (_done)
        return;
    if (_reply->error() != QNetworkReply::NoError) {
        fail(subscription_messages::fetchFailed);
        return;
    }
    const std::string_view bytes(_body.constData(), std::size_t(_body.size()));
    if (!text::isValidUtf8(bytes)) {
        fail(subscription_messages::fetchFailed);
        return;
    }
    succeed(std::string(bytes));
}

void SubscriptionFetch::onPhaseTimeout()
{
    if (_done)
        return;
    if (_phase == Phase::draining) {
        // The redirect's body is not worth waiting for any longer.
        dropReply();
        sendRequest();
        return;
    }
    fail(subscription_messages::fetchFailed);
}

void SubscriptionFetch::dropReply()
{
    if (_reply == nullptr)
        return;
    disconnect(_reply, nullptr, this, nullptr);
    // Aborting inside one of the reply's own signals confuses Qt's error
    // bookkeeping; one turn of the loop later it is clean.
    QMetaObject::invokeMethod(
        _reply, [reply = _reply] {
            reply->abort();
            reply->deleteLater();
        },
        Qt::QueuedConnection);
    _reply = nullptr;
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
    _done = true;
    _phaseTimer.stop();
    _overallTimer.stop();
    dropReply();
    _manager->clearConnectionCache();
    _promise.finish();
    deleteLater();
}

} // namespace keln
