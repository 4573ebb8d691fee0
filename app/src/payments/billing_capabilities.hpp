#pragma once
// What each payment provider offers now. The default value is the disabled
// one: no plans.
#include "payments/billing_plan.hpp"

#include <nlohmann/json.hpp>

#include <vector>

namespace keln {

// KELN Chain: one broken or repeated plan rejects the whole reply.
struct BillingCapabilities {
    bool enabled = false;
    std::vector<BillingPlan> plans; // in server order

    static BillingCapabilities fromJson(const nlohmann::json& object);
    // The plan the chain offer buys, if any.
    const BillingPlan* monthlyPlan() const;
    bool operator==(const BillingCapabilities&) const = default;
};

// The card provider: broken plans and those not in roubles are skipped.
struct PlategaCapabilities {
    bool enabled = false;
    std::vector<BillingPlan> plans; // in server order

    static PlategaCapabilities fromJson(const nlohmann::json& object);
    bool operator==(const PlategaCapabilities&) const = default;
};

} // namespace keln
