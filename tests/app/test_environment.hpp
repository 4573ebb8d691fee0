#pragma once
#include "test_certificates.hpp"

// Process-wide set-up of the Qt tests: a QCoreApplication, test certificates
// and a KELN_DEPLOYMENT file that trusts the test CA.
namespace test_environment {

const TestCertificates& certificates();

} // namespace test_environment
