#pragma once
// An order as a payment server reports it, with its checkout address checked
// against the provider's own site before anyone may open it.
#include "core/trusted_origin.hpp"

#include <nlohmann/json.hpp>

#include <QUrl>

#include <optional>
#include <string>
#include <string_view>

namespace keln {

enum class BillingOrderStatus { pending, paid, expired, underpaid, refunded, failed };

// Exact names only ("paid", not "PAID").
std::optional<BillingOrderStatus> billingOrderStatusFromName(std::string_view name);
std::string_view billingOrderStatusName(BillingOrderStatus status);

struct BillingOrderFields {
    std::string id;
    BillingOrderStatus status = BillingOrderStatus::pending;
    std::optional<QUrl> checkoutUrl;
};

// KELN Chain: the checkout page must be on the chain payment site.
struct BillingOrder : BillingOrderFields {
    static bool isOrderId(std::string_view id);
    static BillingOrder fromJson(const nlohmann::json& object, const TrustedOrigin& checkoutSite);
};

// Card: the checkout page must be on the provider's domain or below it.
struct PlategaOrder : BillingOrderFields {
    static bool isOrderId(std::string_view id);
    static PlategaOrder fromJson(const nlohmann::json& object, const TrustedOrigin& providerDomain);
};

} // namespace keln
