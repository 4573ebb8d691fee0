/*
 * Reads the two payment providers' capability replies from JSON. Both share a header check (an
 * object with version 1 and the expected provider name) that throws on mismatch; a valid header
 * without "enabled": true yields the disabled default. The chain reader throws on any bad or
 * duplicate plan, while the card reader drops bad and non-rouble plans.
 */
#include "payments/billing_capabilities.hpp"

#include "core/format_exception.hpp"

#include <algorithm>
#include <set>

namespace keln {
namespace {

using Json = nlohmann::json;

constexpr std::size_t maxPlans = 12;

// The protocol header both providers share; false when "enabled" is not true.
bool enabledReply(const Json& object, const char* provider)
{
    if (!object.is_object())
        throw FormatException("Unsupported billing protocol");
    const auto version = object.find("version");
    const auto name = object.find("provider");
    if (version == object.end() || !version->is_number_integer() || *version != 1 || name == object.end()
        || !name->is_string() || *name != provider)
        throw FormatException("Unsupported billing protocol");
    const auto enabled = object.find("enabled");
    // Only a JSON boolean true enables; a missing key, the string "true" or the number 1 all read
    // as disabled.
    return enabled != object.end() && enabled->is_boolean() && enabled->get<bool>();
}

const Json& planList(const Json& object)
{
    const auto plans = object.find("plans");
    // Checked only after enabled is seen, so a disabled reply needs no plans; an empty list or
    // more than 12 entries throws.
    if (plans == object.end() || !plans->is_array() || plans->empty() || plans->size() > maxPlans)
        throw FormatException("Invalid billing plans");
    return *plans;
}

} // namespace

BillingCapabilities BillingCapabilities::fromJson(const Json& object)
{
    if (!enabledReply(object, "keln-chain"))
        return {};
    BillingCapabilities result{true, {}};
    std::set<std::string> ids;
    for (const Json& element : planList(object)) {
        result.plans.push_back(BillingPlan::fromJson(element));
        // Ids are compared after each plan is appended; a repeat throws and the partly built
        // result is discarded.
        if (!ids.insert(result.plans.back().id()).second)
            throw FormatException("Duplicate billing plans");
    }
    return result;
}

const BillingPlan* BillingCapabilities::monthlyPlan() const
{
    // First plan of one month in server order; null when disabled.
    const auto found = std::find_if(plans.begin(), plans.end(), [](const BillingPlan& p) { return p.months() == 1; });
    return enabled && found != plans.end() ? &*found : nullptr;
}

PlategaCapabilities PlategaCapabilities::fromJson(const Json& object)
{
    if (!enabledReply(object, "platega"))
        return {};
    PlategaCapabilities result;
    // planList can still reject the whole reply; only errors from reading a single plan are caught
    // below.
    for (const Json& element : planList(object)) {
        try {
            BillingPlan plan = BillingPlan::fromJson(element);
            if (plan.currency() == "RUB")
                result.plans.push_back(std::move(plan));
        } catch (const FormatException&) {
            // One broken plan hides only itself.
        }
    }
    // Enabled only if at least one rouble plan survives, so a reply with only USD plans reads as
    // disabled with no plans.
    result.enabled = !result.plans.empty();
    return result;
}

} // namespace keln
