/*
 * Builds the TLS configuration the HTTPS clients use. PEM certificates from the deployment's CA
 * list and from the caller's files are gathered into one list and added to Qt's default
 * configuration, which keeps the system CAs, with peer verification forced on.
 */
#include "trusted_certificates.hpp"

#include "core/deployment.hpp"

#include <QSslCertificate>

namespace keln {
namespace {

void addPemFiles(QList<QSslCertificate>& certificates, const std::vector<std::string>& files)
{
    // FixedString takes each path literally, so wildcard characters are not expanded; every
    // certificate a file holds is appended.
    for (const auto& file : files)
        certificates += QSslCertificate::fromPath(QString::fromStdString(file), QSsl::Pem,
                                                  QSslCertificate::PatternSyntax::FixedString);
}

} // namespace

QSslConfiguration trustedSslConfiguration(const std::vector<std::string>& extraPemFiles)
{
    QList<QSslCertificate> extra;
    addPemFiles(extra, Deployment::current().caCertificates);
    addPemFiles(extra, extraPemFiles);
    auto configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(extra);
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    return configuration;
}

} // namespace keln
