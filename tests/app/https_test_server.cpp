/*
 * Runs a local HTTPS server for tests. Bytes from each accepted socket are buffered in a dynamic
 * property until a full head and its declared body have arrived. The request is then recorded and
 * handed to the routing function, whose response is sent at once, held until release(), or never
 * sent. Every reply closes its connection. A count of live sockets and nested event loops in
 * awaitAllClosed and awaitRequests let tests wait until clients have gone or enough requests have
 * come.
 */
#include "https_test_server.hpp"

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QEventLoop>
#include <QTimer>

#include <utility>

#include <stdexcept>

namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // Throws instead of returning empty bytes, so a missing certificate or key fails the test
    // setup outright.
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    // Codes not listed, such as 201 or 400, share this generic phrase.
    default: return "Status";
    }
}

} // namespace

HttpsTestServer::HttpsTestServer(const QString& certificateFile, const QString& keyFile, Handler handler)
    : _handler(std::move(handler))
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(QSslCertificate(readFile(certificateFile)));
    // The key is read as an elliptic-curve key, and no client certificate is asked for.
    configuration.setPrivateKey(QSslKey(readFile(keyFile), QSsl::Ec));
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    _server.setSslConfiguration(configuration);
    connect(&_server, &QTcpServer::pendingConnectionAvailable, this, &HttpsTestServer::onConnection);
    // Port 0 lets the system pick a free port, which url() later reads through port().
    if (!_server.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("test server cannot listen");
}

QString HttpsTestServer::url(const QByteArray& path) const
{
    return QStringLiteral("https://127.0.0.1:%1%2").arg(port()).arg(QString::fromLatin1(path));
}

void HttpsTestServer::onConnection()
{
    // Takes every pending connection; as a child of the server, each socket is destroyed with it
    // at the latest.
    while (auto* socket = qobject_cast<QSslSocket*>(_server.nextPendingConnection())) {
        socket->setParent(this);
        ++_open;
        // The count falls on destruction, not on disconnection, so a socket stays counted until
        // deleteLater has run; reaching zero wakes awaitAllClosed.
        connect(socket, &QObject::destroyed, this, [this] {
            if (--_open == 0 && _closeWaiter != nullptr)
                _closeWaiter->quit();
        });
        connect(socket, &QSslSocket::readyRead, this, [this, socket] { onData(socket); });
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        // Handles bytes that arrived before readyRead was connected.
        if (socket->bytesAvailable() > 0)
            onData(socket);
    }
}

void HttpsTestServer::onData(QSslSocket* socket)
{
    // Partial reads build up in the socket's own "buffer" property, so each connection keeps a
    // separate buffer without a map in the server.
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    const auto end = buffer.indexOf("\r\n\r\n");
    if (end < 0) {
        socket->setProperty("buffer", buffer);
        return;
    }
    // Splitting on LF and trimming each part also drops the CR of CRLF lines.
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    TestRequest request;
    const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
    request.method = start.value(0);
    request.path = start.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const auto colon = lines[i].indexOf(':');
        // Lines with no colon, or with a colon at the start, are skipped, and a repeated name
        // keeps its last value.
        if (colon > 0)
            request.headers[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
    }
    const qsizetype length = request.headers.count("content-length") != 0
        ? request.headers["content-length"].toLongLong()
        : 0;
    // With no content-length the body is empty. Example: a head ending at index 30 with
    // content-length 5 needs a buffer of at least 30 + 4 + 5 = 39 bytes.
    if (buffer.size() - (end + 4) < length) {
        socket->setProperty("buffer", buffer);
        return;
    }
    socket->setProperty("buffer", QByteArray());
    // Only the first request on a connection is read; later bytes on it are ignored.
    disconnect(socket, &QSslSocket::readyRead, this, nullptr);
    request.body = buffer.mid(end + 4, length);
    _requests.append(request);
    if (_requestWaiter != nullptr && _requests.size() >= _awaitedRequests)
        _requestWaiter->quit();
    const TestResponse response = _handler(request);
    if (response.held)
        _held.append(qMakePair(QPointer<QSslSocket>(socket), response));
    else if (response.status != 0)
        respond(socket, response);
}

void HttpsTestServer::release()
{
    // Exchanging the list with an empty one sends each held reply at most once.
    const auto held = std::exchange(_held, {});
    for (const auto& [socket, response] : held)
        if (socket)
            respond(socket, response);
}

bool HttpsTestServer::awaitAllClosed(std::chrono::milliseconds limit)
{
    // Otherwise the loop ends when the last socket is destroyed or when the guard fires, whichever
    // comes first.
    if (_open == 0)
        return true;
    QEventLoop loop;
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    guard.start(limit);
    // Points at a loop on the stack only while exec runs, and is cleared before returning.
    _closeWaiter = &loop;
    loop.exec();
    _closeWaiter = nullptr;
    return _open == 0;
}

bool HttpsTestServer::awaitRequests(qsizetype count, std::chrono::milliseconds limit)
{
    if (_requests.size() >= count)
        return true;
    QEventLoop loop;
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    guard.start(limit);
    _requestWaiter = &loop;
    // Set before exec, so onData compares against the count this call waits for.
    _awaitedRequests = count;
    loop.exec();
    _requestWaiter = nullptr;
    return _requests.size() >= count;
}

void HttpsTestServer::respond(QSslSocket* socket, const TestResponse& response)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    bool hasLength = false;
    for (const auto& [name, value] : response.headers) {
        head += name + ": " + value + "\r\n";
        // A content-length is added only when neither content-length nor transfer-encoding was
        // given; for example, a 7-byte body with no headers gets "content-length: 7".
        hasLength = hasLength || name.toLower() == "content-length" || name.toLower() == "transfer-encoding";
    }
    if (!hasLength)
        head += "content-length: " + QByteArray::number(response.body.size()) + "\r\n";
    head += "connection: close\r\n\r\n";
    socket->write(head);
    // Without dripping, the body goes out in one write, followed by a disconnect that Qt performs
    // once pending data is written.
    if (response.dripInterval.count() == 0) {
        socket->write(response.body);
        socket->disconnectFromHost();
        return;
    }
    // The timer is a child of the socket and goes away with it. The shared counter carries the
    // offset from one tick to the next: 900 bytes at dripBytes 1 take 900 ticks.
    auto* timer = new QTimer(socket);
    auto sent = std::make_shared<qsizetype>(0);
    // With the socket as the context object, no tick runs after the socket is gone.
    connect(timer, &QTimer::timeout, socket, [socket, timer, sent, response] {
        socket->write(response.body.mid(*sent, response.dripBytes));
        *sent += response.dripBytes;
        if (*sent >= response.body.size()) {
            timer->stop();
            socket->disconnectFromHost();
        }
    });
    timer->start(response.dripInterval);
}
