/*
 * Validates orders returned by the two payment servers. readOrder does the shared work: the id's
 * shape, a known status name and an optional checkout address kept only if the provider's trust
 * check admits it, with a pending order required to carry one. BillingOrder and PlategaOrder
 * differ only in their id rules and in whether the checkout host must match exactly or may be a
 * subdomain.
 */
#include "payments/billing_order.hpp"

#include "core/format_exception.hpp"
#include "core/json_member.hpp"

#include <array>
#include <functional>

namespace keln {
namespace {

using Json = nlohmann::json;

// Listed in enum order, so index i converts to BillingOrderStatus(i) and back; both lists must
// change together.
constexpr std::array<std::string_view, 6> statusNames = {"pending", "paid", "expired", "underpaid", "refunded",
                                                         "failed"};

// ASCII letters, digits, '-' and optionally '_' within the length bounds: "order_1" passes the
// chain rule (1–128, underscore allowed) but fails the card rule (8–64, no underscore).
bool idShape(std::string_view id, std::size_t minLength, std::size_t maxLength, bool underscore)
{
    if (id.size() < minLength || id.size() > maxLength)
        return false;
    for (const char c : id) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'
            || (underscore && c == '_');
        if (!ok)
            return false;
    }
    return true;
}

BillingOrderFields readOrder(const Json& object, const std::function<bool(std::string_view)>& isId,
                             const std::function<bool(const QUrl&)>& trusted)
{
    if (!object.is_object())
        throw FormatException("Invalid order");
    BillingOrderFields order;
    const auto id = object.find("id");
    if (id == object.end() || !id->is_string() || !isId(id->get<std::string>()))
        throw FormatException("Invalid order");
    order.id = id->get<std::string>();
    const auto status = object.find("status");
    const auto known = status != object.end() && status->is_string()
        ? billingOrderStatusFromName(status->get<std::string>())
        : std::nullopt;
    if (!known)
        throw FormatException("Invalid order status");
    order.status = *known;
    if (const Json* address = presentMember(object, "checkoutUrl")) {
        // A non-string value is turned into its JSON text and parsed strictly, so it still has to
        // pass the trust check.
        const QUrl url(QString::fromStdString(address->is_string() ? address->get<std::string>() : address->dump()),
                       QUrl::StrictMode);
        if (!trusted(url))
            throw FormatException("Untrusted checkout address");
        order.checkoutUrl = url;
    }
    // Orders in other states may lack an address; only a pending one without it is rejected.
    if (order.status == BillingOrderStatus::pending && !order.checkoutUrl)
        throw FormatException("Missing checkout address");
    return order;
}

} // namespace

std::optional<BillingOrderStatus> billingOrderStatusFromName(std::string_view name)
{
    for (std::size_t i = 0; i < statusNames.size(); ++i)
        if (statusNames[i] == name)
            return BillingOrderStatus(i);
    return std::nullopt;
}

// at() throws std::out_of_range for a value outside the six enumerators.
std::string_view billingOrderStatusName(BillingOrderStatus status) { return statusNames.at(std::size_t(status)); }

bool BillingOrder::isOrderId(std::string_view id) { return idShape(id, 1, 128, true); }

BillingOrder BillingOrder::fromJson(const Json& object, const TrustedOrigin& checkoutSite)
{
    // The lambda holds checkoutSite by reference, which is safe because readOrder uses it only
    // during this call.
    return {readOrder(object, isOrderId, [&](const QUrl& url) { return checkoutSite.admits(url); })};
}

bool PlategaOrder::isOrderId(std::string_view id) { return idShape(id, 8, 64, false); }

PlategaOrder PlategaOrder::fromJson(const Json& object, const TrustedOrigin& providerDomain)
{
    return {readOrder(object, isOrderId, [&](const QUrl& url) { return providerDomain.admitsWithSubdomains(url); })};
}

} // namespace keln
