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
    // A second, unrelated CA: a server signed by it is not trusted.
    QString otherCaFile() const { return _dir.filePath("other-ca.pem"); }
    QString path(const QString& name) const { return _dir.filePath(name); }

private:
    QTemporaryDir _dir;
};
