#include "core/deployment_tls.hpp"

#include <QSslCertificate>

namespace keln {

QSslConfiguration DeploymentTls::configuration(const Deployment& deployment)
{
    auto tls = QSslConfiguration::defaultConfiguration();
    for (const auto& file : deployment.caCertificates)
        tls.addCaCertificates(QSslCertificate::fromPath(QString::fromStdString(file), QSsl::Pem,
                                                        QSslCertificate::PatternSyntax::FixedString));
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    return tls;
}

} // namespace keln
