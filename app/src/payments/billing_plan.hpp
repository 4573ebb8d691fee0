#pragma once
// One plan the payment server offers, validated in full when read.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace keln {

class BillingPlan {
public:
    // Every member checked; FormatException "Invalid billing plan" otherwise.
    static BillingPlan fromJson(const nlohmann::json& object);

    const std::string& id() const { return _id; }
    int months() const { return _months; }
    std::int64_t amountMinor() const { return _amountMinor; }
    const std::string& currency() const { return _currency; }
    int decimals() const { return _decimals; }

    // The price as the panels show it: all minor digits, a decimal comma,
    // "₽" for roubles, else the currency code ("5,00 ₽", "0,000002 USDT").
    std::string priceLabel() const;

    bool operator==(const BillingPlan&) const = default;

private:
    BillingPlan(std::string id, int months, std::int64_t amountMinor, std::string currency, int decimals);

    std::string _id;
    int _months;
    std::int64_t _amountMinor;
    std::string _currency;
    int _decimals;
};

} // namespace keln
