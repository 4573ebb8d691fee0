#include "test_environment.hpp"

#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

class Environment : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "keln-app-tests";
        static char* argv[] = {name, nullptr};
        // A test that needs windows has made its GUI application already.
        if (QCoreApplication::instance() == nullptr)
            application = std::make_unique<QCoreApplication>(argc, argv);
        certificates = std::make_unique<TestCertificates>();
        const QString deploymentFile = certificates->path("deployment.json");
        QFile file(deploymentFile);
        if (!file.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write deployment.json");
        // The maker's servers on a closed local port unless a test starts its
        // own: nothing reaches the real ones.
        // Checkout pages are only recorded, never fetched: any host will do.
        file.write(R"({"apiOrigin":"https://127.0.0.1:9","siteOrigin":"https://127.0.0.1:9",)"
                   R"("chainPaySiteOrigin":"https://chain.pay.test","plategaDomain":"platega.test","caCertificates":[")"
                   + certificates->caFile().toUtf8() + R"("]})");
        file.close();
        qputenv("KELN_DEPLOYMENT", deploymentFile.toLocal8Bit());
    }

    void TearDown() override
    {
        certificates.reset();
        // Objects a test left to deferred deletion own network managers whose
        // threads may still be connecting; deleting them joins those threads,
        // which must not outlive the application they read from.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        application.reset();
    }

    std::unique_ptr<QCoreApplication> application;
    std::unique_ptr<TestCertificates> certificates;
};

Environment* const environment
    = static_cast<Environment*>(::testing::AddGlobalTestEnvironment(new Environment));

} // namespace

namespace test_environment {

const TestCertificates& certificates()
{
    return *environment->certificates;
}

HttpsTestServer trustedServer(HttpsTestServer::Handler handler)
{
    return {certificates().serverCertificateFile(), certificates().serverKeyFile(), std::move(handler)};
}

} // namespace test_environment
