#pragma once
// The JSON requests to the maker's API server, and the random strings, the
// sign-in challenge and the device identifier.
#include "account/secure_values.hpp"
#include "core/deployment_tls.hpp"
#include "core/https_exchange.hpp"
#include "core/trusted_origin.hpp"

#include <nlohmann/json.hpp>

#include <QFuture>

#include <optional>
#include <stdexcept>
#include <string>

namespace keln {

// A failure of the maker's API; `what()` is the Russian sentence shown as it
// is. Status 0 for failures the application raises itself.
class VpnApiError : public std::runtime_error {
public:
    VpnApiError(int status, const std::string& message) : std::runtime_error(message), _status(status) {}
    int status() const { return _status; }

private:
    int _status;
};

class MobileSession {
public:
    struct Endpoint {
        TrustedOrigin api;
        DeploymentTls tls;
        HttpsLimits limits; // 8 s to connect, 20 s in all, 65,536 bytes

        static Endpoint fromDeployment();
    };

    // The decoded object of a 200 reply. Fails with VpnApiError for any
    // other status (its "error" text, else "Сервис временно недоступен"),
    // FormatException for a reply that is not a JSON object, or
    // HttpsExchangeError. `owner` takes the request with it when it goes.
    static QFuture<nlohmann::json> send(const Endpoint& endpoint, QByteArray method, std::string path,
                                        std::optional<nlohmann::json> body, std::optional<std::string> token,
                                        QObject* owner);

    // `bytes` random bytes in URL-safe Base64 without padding.
    static std::string random(int bytes = 32);
    // The PKCE S256 transform of the verifier.
    static std::string challenge(std::string_view verifier);
    // The stored device identifier, or a new one stored now.
    static QFuture<std::string> device(SecureValues& values, QObject* owner);
    static bool isDeviceId(std::string_view id);
};

} // namespace keln
