#pragma once
// Card and SBP payments through the outside provider, asked through the
// maker's API server: rouble plans, orders, order status. Stateless; every
// reply is validated.
#include "payments/billing_capabilities.hpp"
#include "payments/billing_endpoint.hpp"
#include "payments/billing_order.hpp"

#include <QFuture>
#include <QObject>

#include <string>

namespace keln {

class PlategaBilling {
public:
    // The deployment's API server and provider domain; 10 s to connect,
    // 20 s in all, 65,536 bytes.
    static PlategaBilling fromDeployment();
    explicit PlategaBilling(BillingEndpoint endpoint) : _endpoint(std::move(endpoint)) {}

    // Each fails with BillingServiceError for a status outside 2xx (the
    // reply's "error" text when it has one), FormatException for a reply out
    // of shape, or HttpsExchangeError. `owner` takes the request with it.
    QFuture<PlategaCapabilities> capabilities(QObject* owner) const;
    QFuture<PlategaOrder> createOrder(std::string planId, std::string token, QObject* owner) const;
    QFuture<PlategaOrder> order(std::string id, std::string token, QObject* owner) const;

    const BillingEndpoint& endpoint() const { return _endpoint; }

private:
    BillingEndpoint _endpoint;
};

} // namespace keln
