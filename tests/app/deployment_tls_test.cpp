#include "test_environment.hpp"

#include <core/deployment_tls.hpp>
#include <deployment/deployment.hpp>

#include <QSslCertificate>
#include <QSslConfiguration>

#include <gtest/gtest.h>

namespace {

bool holdsAll(const QList<QSslCertificate>& set, const QList<QSslCertificate>& wanted)
{
    for (const auto& certificate : wanted)
        if (!set.contains(certificate))
            return false;
    return true;
}

} // namespace

TEST(DeploymentTls, TrustsItsOwnCertificatesBesideTheSystems)
{
    const QString caFile = test_environment::certificates().caFile();
    const auto own = QSslCertificate::fromPath(caFile);
    ASSERT_EQ(own.size(), 1);
    const auto system = QSslConfiguration::systemCaCertificates();

    keln::Deployment deployment;
    deployment.caCertificates = {caFile.toStdString()};
    const auto trusted = keln::DeploymentTls(deployment).configuration().caCertificates();
    EXPECT_TRUE(holdsAll(trusted, own));
    // Naming the own CA alone would leave every public server untrusted.
    EXPECT_TRUE(holdsAll(trusted, system)) << trusted.size() << " of " << system.size() + 1;
    EXPECT_EQ(trusted.size(), system.size() + 1);
}

TEST(DeploymentTls, WithoutOwnCertificatesKeepsTheSystemsLookup)
{
    keln::Deployment deployment;
    deployment.caCertificates = {};
    // The default configuration looks the system's certificates up when a
    // handshake needs them instead of carrying them all.
    EXPECT_EQ(keln::DeploymentTls(deployment).configuration().caCertificates(),
              QSslConfiguration::defaultConfiguration().caCertificates());
}
