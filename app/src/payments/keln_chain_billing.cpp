/*
 * Calls the chain payment service's capabilities and order endpoints through sendBillingRequest,
 * always under RefusalRule::statusOnly. Each reply becomes a capabilities or order value. Inputs
 * that go into a header or a path are checked before any request is made, so a bad one fails
 * without network traffic. Each order call copies the endpoint's checkout origin up front and
 * passes it to the order parser once the reply arrives.
 */
#include "payments/keln_chain_billing.hpp"

#include "core/format_exception.hpp"
#include "core/future_coroutine.hpp"
#include "deployment/deployment.hpp"
#include "payments/billing_request.hpp"

#include <algorithm>

namespace keln {
namespace {

using Json = nlohmann::json;

bool keyCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

} // namespace

KelnChainBilling KelnChainBilling::fromDeployment()
{
    return KelnChainBilling(
        BillingEndpoint::fromDeployment(std::chrono::seconds(15), Deployment::current().chainPaySiteOrigin));
}

bool KelnChainBilling::isIdempotencyKey(std::string_view key)
{
    // Between 16 and 128 characters, each one a letter, digit, "_" or "-".
    return key.size() >= 16 && key.size() <= 128 && std::all_of(key.begin(), key.end(), keyCharacter);
}

QFuture<BillingCapabilities> KelnChainBilling::capabilities(QObject* owner) const
{
    BillingRequest request = BillingRequest::get("/api/vpn/billing/capabilities");
    const Json reply
        = co_await awaitOn(sendBillingRequest(_endpoint, std::move(request), RefusalRule::statusOnly, owner), owner);
    co_return BillingCapabilities::fromJson(reply);
}

QFuture<BillingOrder> KelnChainBilling::createOrder(std::string idempotencyKey, std::string planId, std::string token,
                                                    QObject* owner) const
{
    if (!isIdempotencyKey(idempotencyKey))
        throw FormatException("Invalid idempotency key");
    // Copied before the co_await so that nothing after resuming reads from this object.
    const TrustedOrigin checkout = _endpoint.checkout;
    Json body = Json::object();
    body["planId"] = planId;
    BillingRequest request = BillingRequest::post("/api/vpn/billing/orders", std::move(body), std::move(token));
    request.idempotencyKey = std::move(idempotencyKey);
    const Json reply
        = co_await awaitOn(sendBillingRequest(_endpoint, std::move(request), RefusalRule::statusOnly, owner), owner);
    co_return BillingOrder::fromJson(reply, checkout);
}

QFuture<BillingOrder> KelnChainBilling::order(std::string id, std::string token, QObject* owner) const
{
    // Checked first because the ID is appended to the request path as it stands.
    if (!BillingOrder::isOrderId(id))
        throw FormatException("Invalid order ID");
    const TrustedOrigin checkout = _endpoint.checkout;
    BillingRequest request = BillingRequest::get("/api/vpn/billing/orders/" + id, std::move(token));
    const Json reply
        = co_await awaitOn(sendBillingRequest(_endpoint, std::move(request), RefusalRule::statusOnly, owner), owner);
    co_return BillingOrder::fromJson(reply, checkout);
}

} // namespace keln
