/*
 * Calls the card and SBP payment endpoints on the API server through sendBillingRequest under
 * RefusalRule::errorText. A refused request therefore carries the server's own error text when the
 * reply has one. Each order call copies the endpoint's checkout origin before awaiting and hands
 * it to PlategaOrder::fromJson with the reply.
 */
#include "payments/platega_billing.hpp"

#include "core/format_exception.hpp"
#include "core/future_coroutine.hpp"
#include "deployment/deployment.hpp"
#include "payments/billing_request.hpp"

namespace keln {

using Json = nlohmann::json;

PlategaBilling PlategaBilling::fromDeployment()
{
    // The provider names a domain; its pages may be on any host below it.
    return PlategaBilling(
        BillingEndpoint::fromDeployment(std::chrono::seconds(20), "https://" + Deployment::current().plategaDomain));
}

QFuture<PlategaCapabilities> PlategaBilling::capabilities(QObject* owner) const
{
    BillingRequest request = BillingRequest::get("/api/vpn/billing/platega/capabilities");
    const Json reply
        = co_await awaitOn(sendBillingRequest(_endpoint, std::move(request), RefusalRule::errorText, owner), owner);
    co_return PlategaCapabilities::fromJson(reply);
}

QFuture<PlategaOrder> PlategaBilling::createOrder(std::string planId, std::string token, QObject* owner) const
{
    // The plan ID is sent without a local check, and unlike the chain client, no idempotency key
    // goes with the order.
    const TrustedOrigin checkout = _endpoint.checkout;
    Json body = Json::object();
    body["planId"] = planId;
    BillingRequest request
        = BillingRequest::post("/api/vpn/billing/platega/orders", std::move(body), std::move(token));
    const Json reply
        = co_await awaitOn(sendBillingRequest(_endpoint, std::move(request), RefusalRule::errorText, owner), owner);
    co_return PlategaOrder::fromJson(reply, checkout);
}

QFuture<PlategaOrder> PlategaBilling::order(std::string id, std::string token, QObject* owner) const
{
    // Checked before the ID is appended to the request path.
    if (!PlategaOrder::isOrderId(id))
        throw FormatException("Invalid order ID");
    const TrustedOrigin checkout = _endpoint.checkout;
    BillingRequest request = BillingRequest::get("/api/vpn/billing/platega/orders/" + id, std::move(token));
    const Json reply
        = co_await awaitOn(sendBillingRequest(_endpoint, std::move(request), RefusalRule::errorText, owner), owner);
    co_return PlategaOrder::fromJson(reply, checkout);
}

} // namespace keln
