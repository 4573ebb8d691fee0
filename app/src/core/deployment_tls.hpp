#pragma once
// TLS settings for requests to the deployment's servers: the system's
// certificates plus the deployment's own CA files. Verification stays on.
#include "deployment/deployment.hpp"

#include <QSslConfiguration>

namespace keln {

class DeploymentTls {
public:
    static QSslConfiguration configuration(const Deployment& deployment);
};

} // namespace keln
