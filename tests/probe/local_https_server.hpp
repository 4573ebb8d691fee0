#pragma once
// An HTTPS server on 127.0.0.1 with a certificate of the test CA: answers a
// status and body per path, or accepts and never answers.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSslServer>
#include <QSslSocket>
#include <QString>

namespace keln::testing {

class LocalHttpsServer {
public:
    LocalHttpsServer();

    void answer(const QString& path, int status, const QByteArray& body = {});
    void silent(const QString& path);

    QString url(const QString& path) const;
    static QString caFile();

    // Request lines and user agents seen so far, and how many connections
    // are open right now.
    QList<QByteArray> requests;
    QList<QByteArray> userAgents;
    int openConnections() const;
    int acceptedConnections = 0;

private:
    struct Route {
        bool silent = false;
        int status = 0;
        QByteArray body;
    };
    void serve(QSslSocket* socket);

    QSslServer _server;
    QMap<QString, Route> _routes;
    QList<QPointer<QSslSocket>> _sockets;
};

} // namespace keln::testing
