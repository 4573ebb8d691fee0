#pragma once
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSslServer>
#include <QString>

#include <chrono>
#include <functional>
#include <map>

class QEventLoop;
class QSslSocket;

struct TestResponse {
    // 0: the request is never answered; the client waits until it gives up.
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // When set, the body goes out `dripBytes` at a time at this interval.
    std::chrono::milliseconds dripInterval{0};
    int dripBytes = 1;
    // Kept until `release()`, then sent as it is.
    bool held = false;
};

inline TestResponse testReply(int status, QByteArray body)
{
    TestResponse response;
    response.status = status;
    response.body = std::move(body);
    return response;
}

struct TestRequest {
    QByteArray method;
    QByteArray path;
    std::map<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
};

// A small HTTPS/1.1 server on 127.0.0.1 for tests: one request per
// connection, answers from a routing function.
class HttpsTestServer : public QObject {
public:
    using Handler = std::function<TestResponse(const TestRequest&)>;

    HttpsTestServer(const QString& certificateFile, const QString& keyFile, Handler handler);

    QString url(const QByteArray& path) const;
    quint16 port() const { return _server.serverPort(); }
    const QList<TestRequest>& requests() const { return _requests; }
    // Sends the held responses, in the order their requests came.
    void release();
    // Runs the event loop until no client connection is open; false when
    // that takes longer than `limit`.
    bool awaitAllClosed(std::chrono::milliseconds limit = std::chrono::seconds(30));
    // Runs the event loop until `count` requests have come; false when that
    // takes longer than `limit`.
    bool awaitRequests(qsizetype count, std::chrono::milliseconds limit = std::chrono::seconds(30));

private:
    void onConnection();
    void onData(QSslSocket* socket);
    void respond(QSslSocket* socket, const TestResponse& response);

    QSslServer _server;
    Handler _handler;
    QList<TestRequest> _requests;
    QList<QPair<QPointer<QSslSocket>, TestResponse>> _held;
    int _open = 0;
    QEventLoop* _closeWaiter = nullptr;
    QEventLoop* _requestWaiter = nullptr;
    qsizetype _awaitedRequests = 0;
};
