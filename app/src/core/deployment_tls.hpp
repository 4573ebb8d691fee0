#pragma once
// TLS settings for requests to the deployment's servers: the system's
// certificates plus the deployment's own CA files. Verification stays on.
// Built on first use: building them loads the TLS library, which nothing
// before the first request needs.
#include "deployment/deployment.hpp"

#include <QSslConfiguration>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace keln {

class DeploymentTls {
public:
    explicit DeploymentTls(const Deployment& deployment);

    // Copies share what the first of them built.
    QSslConfiguration configuration() const;

private:
    struct Built {
        std::vector<std::string> caFiles;
        std::once_flag once;
        // Empty until built: even an empty configuration loads the library.
        std::optional<QSslConfiguration> configuration;
    };
    std::shared_ptr<Built> _built;
};

} // namespace keln
