#pragma once
#include "stores/http_response_reader.hpp"

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QSslSocket;

namespace keln {

// One download of a subscription list over its own connection per request:
// redirects followed by hand and re-checked, a time limit on every phase and
// a byte cap enforced while reading. The response is read by our own reader
// because a redirect naming several targets must be refused, and Qt's client
// keeps only the last.
class SubscriptionFetch : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 maxBytes = 2 * 1024 * 1024;
    static constexpr int maxRequests = 5; // the first and at most four redirects

    struct Timeouts {
        std::chrono::milliseconds connect{12'000}; // until the request is on the wire
        std::chrono::milliseconds head{15'000};    // until the response head
        std::chrono::milliseconds piece{15'000};   // between two pieces of the body
        // A peer that keeps dripping just under the piece limit must not hold
        // a refresh for hours.
        std::chrono::milliseconds overall{120'000};
    };

    struct Options {
        std::string userAgent;
        QSslConfiguration ssl;
        Timeouts timeouts;
    };

    // The deployment's user agent and CAs, plus `extraCaFiles` (PEM). An
    // unreadable file adds nothing, so its peers fail verification.
    static Options defaultOptions(const std::vector<std::string>& extraCaFiles = {});

    // Starts at once on the calling thread's event loop and resolves there:
    // the body as UTF-8 text, or a ConfigParseException with the message the
    // user sees.
    static QFuture<std::string> start(std::string_view url, Options options);

private:
    enum class Phase { connecting, awaitingHead, readingBody };

    explicit SubscriptionFetch(Options options);
    void sendRequest();
    void onEncrypted();
    void onReadyRead();
    void onClosed();
    void onHead();
    void onProgress();
    void onPhaseTimeout();
    void followRedirect();
    void dropSocket();
    void succeed(std::string text);
    void fail(std::string_view message);
    void finish();

    Options _options;
    QPromise<std::string> _promise;
    QSslSocket* _socket = nullptr;
    std::optional<HttpResponseReader> _response;
    QTimer _phaseTimer;
    QTimer _overallTimer;
    Phase _phase = Phase::connecting;
    QUrl _url;
    int _requests = 0;
    bool _done = false;
};

} // namespace keln
