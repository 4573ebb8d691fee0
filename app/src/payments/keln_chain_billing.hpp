#pragma once
// The maker's own USDT payment service: plans, orders made with an
// idempotency key, order status. Stateless; every reply is validated.
#include "payments/billing_capabilities.hpp"
#include "payments/billing_endpoint.hpp"
#include "payments/billing_order.hpp"

#include <QFuture>
#include <QObject>

#include <string>
#include <string_view>

namespace keln {

class KelnChainBilling {
public:
    // The deployment's API server and chain payment site; 10 s to connect,
    // 15 s in all, 65,536 bytes.
    static KelnChainBilling fromDeployment();
    explicit KelnChainBilling(BillingEndpoint endpoint) : _endpoint(std::move(endpoint)) {}

    static bool isIdempotencyKey(std::string_view key);

    // Each fails with BillingServiceError for a status outside 2xx,
    // FormatException for a reply out of shape, or HttpsExchangeError.
    // `owner` takes the request with it when it goes.
    QFuture<BillingCapabilities> capabilities(QObject* owner) const;
    QFuture<BillingOrder> createOrder(std::string idempotencyKey, std::string planId, std::string token,
                                      QObject* owner) const;
    QFuture<BillingOrder> order(std::string id, std::string token, QObject* owner) const;

    const BillingEndpoint& endpoint() const { return _endpoint; }

private:
    BillingEndpoint _endpoint;
};

} // namespace keln
