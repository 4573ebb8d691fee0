#pragma once
#include <QString>
#include <QTemporaryDir>

// A throw-away CA and a server certificate for 127.0.0.1 signed by it, made
// with the openssl program when the test starts.
class TestCertificates {
public:
    TestCertificates();

    QString caFile() const { return _dir.filePath("ca.pem"); }
    QString serverCertificateFile() const { return _dir.filePath("server.pem"); }
    QString serverKeyFile() const { return _dir.filePath("server.key"); }
    // A second, unrelated CA that only a test names, and a server
    // certificate for 127.0.0.1 signed by it.
    QString otherCaFile() const { return _dir.filePath("other-ca.pem"); }
    QString otherServerCertificateFile() const { return _dir.filePath("other-server.pem"); }
    QString otherServerKeyFile() const { return _dir.filePath("other-server.key"); }
    QString path(const QString& name) const { return _dir.filePath(name); }

private:
    QTemporaryDir _dir;
};
