#pragma once
// The request routine both payment clients share.
#include "payments/billing_endpoint.hpp"

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QFuture>
#include <QObject>

#include <optional>
#include <string>

namespace keln {

struct BillingRequest {
    QByteArray method = "GET";
    std::string path;
    std::optional<nlohmann::json> body;
    std::optional<std::string> token;
    std::optional<std::string> idempotencyKey;

    static BillingRequest get(std::string path, std::optional<std::string> token = std::nullopt);
    static BillingRequest post(std::string path, nlohmann::json body, std::string token);
};

enum class RefusalRule {
    // A status outside 2xx fails at once, whatever the body.
    statusOnly,
    // A status outside 2xx fails with the reply's "error" text, if any.
    errorText,
};

// The decoded object of a 2xx reply. Fails with BillingServiceError,
// FormatException ("Billing response too large" included) or
// HttpsExchangeError.
QFuture<nlohmann::json> sendBillingRequest(const BillingEndpoint& endpoint, BillingRequest request,
                                           RefusalRule rule, QObject* owner);

} // namespace keln
