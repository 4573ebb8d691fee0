#pragma once
#include "https_test_server.hpp"
#include "test_certificates.hpp"

// Process-wide set-up of the Qt tests: a QCoreApplication, test certificates
// and a KELN_DEPLOYMENT file that trusts the test CA.
namespace test_environment {

const TestCertificates& certificates();

// A local HTTPS server whose certificate the deployment's test CA vouches for.
HttpsTestServer trustedServer(HttpsTestServer::Handler handler);

} // namespace test_environment
