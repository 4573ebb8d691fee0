#include "local_https_server.hpp"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>

#include <stdexcept>

namespace keln::testing {
namespace {

QByteArray readFixture(const char* name)
{
    QFile file(QStringLiteral(KELN_TEST_FIXTURES "/") + QLatin1String(name));
    // A missing fixture throws, so a broken test setup stops here instead of serving without a
    // certificate.
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(std::string("missing fixture ") + name);
    return file.readAll();
}

} // namespace

LocalHttpsServer::LocalHttpsServer()
{
    auto tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(readFixture("server.pem"), QSsl::Pem));
    tls.setPrivateKey(QSslKey(readFixture("server.key"), QSsl::Rsa, QSsl::Pem));
    // Clients are not asked for a certificate.
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    _server.setSslConfiguration(tls);
    // Drains every pending connection on each signal, since one signal can cover several
    // connections.
    QObject::connect(&_server, &QTcpServer::pendingConnectionAvailable, &_server, [this] {
        while (_server.hasPendingConnections())
            serve(qobject_cast<QSslSocket*>(_server.nextPendingConnection()));
    });
    if (!_server.listen(QHostAddress::LocalHost))
        throw std::runtime_error("cannot listen");
}

QString LocalHttpsServer::caFile()
{
    return QStringLiteral(KELN_TEST_FIXTURES "/ca.pem");
}

void LocalHttpsServer::answer(const QString& path, int status, const QByteArray& body)
{
    _routes[path] = Route{false, status, body};
}

void LocalHttpsServer::silent(const QString& path)
{
    _routes[path] = Route{true, 0, {}};
}

QString LocalHttpsServer::url(const QString& path) const
{
    return QStringLiteral("https://localhost:%1%2").arg(_server.serverPort()).arg(path);
}

int LocalHttpsServer::openConnections() const
{
    int open = 0;
    // Sockets already deleted after disconnecting read as null through their QPointer and are
    // skipped.
    for (const auto& s : _sockets)
        if (s && s->state() == QAbstractSocket::ConnectedState)
            ++open;
    return open;
}

void LocalHttpsServer::serve(QSslSocket* socket)
{
    if (!socket)
        return;
    ++acceptedConnections;
    _sockets.append(socket);
    // Only this connection's read handler holds the buffer. It collects data across reads until
    // the blank line that ends the request head.
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QSslSocket::readyRead, socket, [this, socket, buffer] {
        buffer->append(socket->readAll());
        const auto end = buffer->indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const auto head = buffer->left(end).split('\n');
        requests.append(head.value(0).trimmed());
        for (const auto& line : head)
            if (line.toLower().startsWith("user-agent:"))
                userAgents.append(line.mid(11).trimmed());
        const auto path = QString::fromLatin1(head.value(0).split(' ').value(1));
        // The path is the second word of the request line; a path with no route gets a 404.
        const auto route = _routes.value(path, Route{false, 404, {}});
        if (route.silent)
            return;
        QByteArray response = "HTTP/1.1 " + QByteArray::number(route.status) + " Test\r\n";
        if (route.status == 302)
            response += "Location: https://portal.example/login\r\n";
        if (route.status != 204)
            response += "Content-Length: " + QByteArray::number(route.body.size()) + "\r\n";
        response += "Connection: close\r\n\r\n" + route.body;
        socket->write(response);
        // The response closes the connection, and the disconnected handler below then deletes the
        // socket.
        socket->disconnectFromHost();
    });
    QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
}

} // namespace keln::testing
