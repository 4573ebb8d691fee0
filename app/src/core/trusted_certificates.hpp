#pragma once
// TLS trust for the application's HTTPS clients: the system's certificates
// plus the deployment's extra CA files (a private provider, a test server).
// Peer verification always stays on.
#include <QSslConfiguration>

#include <string>
#include <vector>

namespace keln {

// The default configuration with the CAs of `Deployment::current()` and
// `extraPemFiles` added. An unreadable file adds nothing, so connections to
// a peer signed by it fail verification.
QSslConfiguration trustedSslConfiguration(const std::vector<std::string>& extraPemFiles = {});

} // namespace keln
