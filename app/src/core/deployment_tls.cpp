#include "core/deployment_tls.hpp"

#include <QList>
#include <QSslCertificate>

namespace keln {
namespace {

// Read once per process: reading them takes tens of milliseconds.
const QList<QSslCertificate>& systemCertificates()
{
    static const QList<QSslCertificate> certificates = QSslConfiguration::systemCaCertificates();
    return certificates;
}

} // namespace

DeploymentTls::DeploymentTls(const Deployment& deployment) : _built(std::make_shared<Built>())
{
    _built->caFiles = deployment.caCertificates;
}

QSslConfiguration DeploymentTls::configuration() const
{
    std::call_once(_built->once, [built = _built.get()] {
        auto tls = QSslConfiguration::defaultConfiguration();
        QList<QSslCertificate> own;
        for (const auto& file : built->caFiles)
            own += QSslCertificate::fromPath(QString::fromStdString(file), QSsl::Pem,
                                             QSslCertificate::PatternSyntax::FixedString);
        // Naming any CA makes Qt stop looking up the system's on demand, so
        // the system's are named too; without own CAs the lookup stays.
        if (!own.isEmpty())
            tls.setCaCertificates(systemCertificates() + own);
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        built->configuration = tls;
    });
    return *_built->configuration;
}

} // namespace keln
