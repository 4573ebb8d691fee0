#pragma once
// One bounded HTTPS request: its own short-lived client, a connect limit, a
// limit on the wait for the response head, an overall limit kept by a timer
// (Qt's transfer time-out only measures silence), a byte cap enforced while
// reading, no automatic redirects, and the given TLS configuration. The
// connection is closed on every path. Callers map the outcome to their own
// errors; the failure texts here are internal and never shown.
#include <QByteArray>
#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <stdexcept>
#include <utility>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

namespace keln {

struct HttpsRequest {
    QByteArray method = "GET"; // "GET" or "POST"
    QUrl url;
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body; // sent with "POST" only
    // A status outside 200...299 ends the exchange at the response head,
    // with an empty body: for callers that judge a refusal by status alone.
    bool bodyOnlyOn2xx = false;
};

struct HttpsLimits {
    std::chrono::milliseconds connect{8'000}; // until the request is on the wire
    std::chrono::milliseconds head{20'000};   // until the status line and headers
    std::chrono::milliseconds overall{20'000};
    qint64 maxBytes = 65'536;
};

// Any status, 3xx included: a redirect is the caller's to judge.
struct HttpsResponse {
    int status = 0;
    QByteArray body;
};

class HttpsExchangeError : public std::runtime_error {
public:
    enum class Kind {
        unreachable, // refused, no route, name not resolved, TLS refused
        timedOut,
        tooLarge,
        broken, // the peer broke the exchange off or sent no valid reply
    };
    HttpsExchangeError(Kind kind, const char* text) : std::runtime_error(text), _kind(kind) {}
    Kind kind() const { return _kind; }

private:
    Kind _kind;
};

class HttpsExchange : public QObject {
public:
    // Starts at once on the calling thread's event loop and resolves there
    // with the response or an HttpsExchangeError. An owner that goes away
    // takes the exchange and its connection with it.
    static QFuture<HttpsResponse> start(HttpsRequest request, HttpsLimits limits, QSslConfiguration tls,
                                        QObject* owner = nullptr);

private:
    enum class Phase { connecting, awaitingHead, readingBody };

    HttpsExchange(HttpsLimits limits);
    void send(const HttpsRequest& request, const QSslConfiguration& tls);
    void onHead();
    void onReadyRead();
    void onFinished();
    void onTimeout();
    void fail(HttpsExchangeError::Kind kind, const char* text);
    void finish();

    HttpsLimits _limits;
    QPromise<HttpsResponse> _promise;
    QNetworkAccessManager* _manager;
    QNetworkReply* _reply = nullptr;
    QTimer _phaseTimer;
    QTimer _overallTimer;
    Phase _phase = Phase::connecting;
    HttpsResponse _response;
    bool _done = false;
    bool _bodyOnlyOn2xx = false;
};

} // namespace keln
