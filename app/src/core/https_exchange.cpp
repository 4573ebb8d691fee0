/*
 * Runs one HTTPS request through its own QNetworkAccessManager and settles a QPromise with the
 * status and body, or with an HttpsExchangeError. start checks the address, arms the overall timer
 * and sends. From then on the reply's signals move the phase from connecting (requestSent) to
 * awaitingHead and then to readingBody (onHead), re-arming or stopping the phase timer at each
 * step. onReadyRead enforces the byte cap while reading, and onFinished chooses between a result
 * and a failure. Every ending goes through finish, which sets _done so that later signals and
 * timeouts are ignored, then stops both timers and schedules the abort and deletion.
 */
#include "core/https_exchange.hpp"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <exception>

namespace keln {
namespace {

using Kind = HttpsExchangeError::Kind;

// Small enough that the cap is checked long before the network thread has
// buffered much past it.
constexpr qint64 readBufferBytes = 64 * 1024;

// Errors that only mirror an HTTP status: the status and body are the answer.
bool isStatusError(QNetworkReply::NetworkError error)
{
    // Qt numbers its content errors (ContentNotFoundError stands for 404) from 201 and its server
    // errors (InternalServerError stands for 500) from 401. Both mean the server did answer with a
    // status, so the reply is kept as a response.
    const int code = int(error);
    // Qt reports "400 Bad Request" as an invalid protocol operation.
    return error == QNetworkReply::NoError || error == QNetworkReply::ProtocolInvalidOperationError
        || (code >= 201 && code <= 299) || (code >= 401 && code <= 499);
}

// Any error not listed here, for instance a remote close or a proxy error, counts as broken.
Kind kindOf(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
        return Kind::unreachable;
    case QNetworkReply::TimeoutError:
        return Kind::timedOut;
    default:
        return Kind::broken;
    }
}

} // namespace

// The future is taken before any failure, so a rejected address still reaches the caller as an
// exception. In that case no reply exists, and finish takes its plain deleteLater branch.
QFuture<HttpsResponse> HttpsExchange::start(HttpsRequest request, HttpsLimits limits, QSslConfiguration tls,
                                            QObject* owner)
{
    auto* exchange = new HttpsExchange(limits);
    exchange->setParent(owner);
    auto future = exchange->_promise.future();
    if (!request.url.isValid() || request.url.scheme() != QLatin1String("https")) {
        exchange->fail(Kind::broken, "not an https address");
        return future;
    }
    // Started before send, so the overall limit also covers the connect phase.
    exchange->_overallTimer.start(limits.overall);
    exchange->send(request, tls);
    return future;
}

HttpsExchange::HttpsExchange(HttpsLimits limits)
    : _limits(limits)
    , _manager(new QNetworkAccessManager(this))
{
    // Every timeout ends up in onTimeout. Only the phase timer is re-armed with a different limit
    // per phase.
    _promise.start();
    _phaseTimer.setSingleShot(true);
    _overallTimer.setSingleShot(true);
    connect(&_phaseTimer, &QTimer::timeout, this, &HttpsExchange::onTimeout);
    connect(&_overallTimer, &QTimer::timeout, this, &HttpsExchange::onTimeout);
}

void HttpsExchange::send(const HttpsRequest& request, const QSslConfiguration& tls)
{
    // Kept because onHead needs it after the request object is gone.
    _bodyOnlyOn2xx = request.bodyOnlyOn2xx;
    QNetworkRequest qrequest(request.url);
    // A 3xx arrives as the response instead of being followed; nothing is taken from or stored in
    // the cache.
    qrequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    qrequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    qrequest.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    for (const auto& [name, value] : request.headers)
        qrequest.setRawHeader(name, value);
    qrequest.setSslConfiguration(tls);
    // Only POST carries the body; any other method goes through sendCustomRequest without one.
    if (request.method == "POST")
        _reply = _manager->post(qrequest, request.body);
    else
        _reply = _manager->sendCustomRequest(qrequest, request.method);
    _reply->setReadBufferSize(readBufferBytes);
    // The connect limit runs from here until requestSent swaps it for the head limit. The phase
    // check keeps a repeated requestSent from restarting the head limit.
    _phaseTimer.start(_limits.connect);
    connect(_reply, &QNetworkReply::requestSent, this, [this] {
        if (_phase == Phase::connecting) {
            _phase = Phase::awaitingHead;
            _phaseTimer.start(_limits.head);
        }
    });
    connect(_reply, &QNetworkReply::metaDataChanged, this, &HttpsExchange::onHead);
    connect(_reply, &QNetworkReply::readyRead, this, &HttpsExchange::onReadyRead);
    connect(_reply, &QNetworkReply::finished, this, &HttpsExchange::onFinished);
}

void HttpsExchange::onHead()
{
    // Metadata can change again after the head, and early signals may come without a status yet;
    // both are ignored.
    if (_done || _phase == Phase::readingBody)
        return;
    const QVariant status = _reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return;
    _response.status = status.toInt();
    // Example: a 404 with bodyOnlyOn2xx set resolves to status 404 with an empty body, and nothing
    // is read.
    if (_bodyOnlyOn2xx && (_response.status < 200 || _response.status > 299)) {
        _promise.addResult(std::move(_response));
        finish();
        return;
    }
    const QVariant length = _reply->header(QNetworkRequest::ContentLengthHeader);
    // A declared length over the cap fails before any body is read; a response without a length is
    // checked in onReadyRead instead.
    if (length.isValid() && length.toLongLong() > _limits.maxBytes) {
        fail(Kind::tooLarge, "response too large");
        return;
    }
    _phase = Phase::readingBody;
    // From here on only the overall timer bounds the body.
    _phaseTimer.stop();
}

void HttpsExchange::onReadyRead()
{
    if (_done || _phase != Phase::readingBody)
        return;
    // Reading at most one byte past the cap is enough to detect excess. Example: with a cap of
    // 65536 and 65000 bytes already held, at most 537 bytes are read; reaching 65537 fails the
    // exchange.
    _response.body += _reply->read(_limits.maxBytes + 1 - _response.body.size());
    if (_response.body.size() > _limits.maxBytes)
        fail(Kind::tooLarge, "response too large");
}

void HttpsExchange::onFinished()
{
    if (_done)
        return;
    // The head may arrive together with the end of a short response.
    onHead();
    if (_done)
        return;
    const QNetworkReply::NetworkError error = _reply->error();
    if (_phase != Phase::readingBody) {
        fail(error == QNetworkReply::NoError ? Kind::broken : kindOf(error), "no response");
        return;
    }
    // Drains the bytes still buffered, which may trip the cap.
    onReadyRead();
    if (_done)
        return;
    // An error that only mirrors a status, such as a 404, is still an answer; anything else means
    // the body was cut off.
    if (!isStatusError(error)) {
        fail(kindOf(error), "response broken off");
        return;
    }
    _promise.addResult(std::move(_response));
    finish();
}

void HttpsExchange::onTimeout()
{
    if (!_done)
        fail(Kind::timedOut, "timed out");
}

void HttpsExchange::fail(Kind kind, const char* text)
{
    // The error is stored in the future, so a caller that waits on it or asks for its result gets
    // HttpsExchangeError thrown.
    _promise.setException(std::make_exception_ptr(HttpsExchangeError(kind, text)));
    finish();
}

void HttpsExchange::finish()
{
    // Set first, so any callback or timeout already queued finds the exchange ended.
    _done = true;
    _phaseTimer.stop();
    _overallTimer.stop();
    if (_reply != nullptr) {
        // Cut off before the abort, so its error and finished signals never re-enter this object.
        disconnect(_reply, nullptr, this, nullptr);
        // Aborting inside one of the reply's own signals confuses Qt's error
        // bookkeeping; one turn of the loop later it is clean. The manager,
        // and with it the connection, goes with this object.
        QMetaObject::invokeMethod(
            this, [this] {
                _reply->abort();
                deleteLater();
            },
            Qt::QueuedConnection);
        // Drops kept-alive connections at once, so none outlives the exchange.
        _manager->clearConnectionCache();
    } else {
        deleteLater();
    }
    // Called last, after addResult or setException has put the outcome in place.
    _promise.finish();
}

} // namespace keln
