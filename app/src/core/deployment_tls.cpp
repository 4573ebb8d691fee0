#include "core/deployment_tls.hpp"

#include <QSslCertificate>

namespace keln {

DeploymentTls::DeploymentTls(const Deployment& deployment) : _built(std::make_shared<Built>())
{
    _built->caFiles = deployment.caCertificates;
}

QSslConfiguration DeploymentTls::configuration() const
{
    std::call_once(_built->once, [built = _built.get()] {
        auto tls = QSslConfiguration::defaultConfiguration();
        for (const auto& file : built->caFiles)
            tls.addCaCertificates(QSslCertificate::fromPath(QString::fromStdString(file), QSsl::Pem,
                                                            QSslCertificate::PatternSyntax::FixedString));
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        built->configuration = tls;
    });
    return *_built->configuration;
}

} // namespace keln
