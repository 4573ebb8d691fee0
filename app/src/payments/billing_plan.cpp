/*
 * Reads one plan object from the payment server's JSON and formats its price for display. Members
 * are checked in a fixed order, and the first one out of shape throws the same FormatException. A
 * small lookup lambda yields nullptr for an absent key, so the integer and text helpers treat a
 * missing member like one of the wrong type. Only a fully checked plan reaches the private
 * constructor, which stores the values as given.
 */
#include "payments/billing_plan.hpp"

#include "core/format_exception.hpp"
#include "core/json_member.hpp"

#include <QRegularExpression>
#include <QString>

#include <limits>
#include <optional>

namespace keln {
namespace {

using Json = nlohmann::json;

constexpr std::int64_t maxAmountMinor = 9'007'199'254'740'991; // 2^53 - 1

[[noreturn]] void invalid() { throw FormatException("Invalid billing plan"); }

// An integer written without a fraction part, within [low, high].
std::int64_t integerIn(const Json* value, std::int64_t low, std::int64_t high)
{
    if (value == nullptr || !value->is_number_integer())
        invalid();
    // Values that nlohmann stores as unsigned are compared with high while still unsigned, so a
    // value above the int64 range is refused before the cast could wrap.
    if (value->is_number_unsigned()) {
        const auto number = value->get<std::uint64_t>();
        if (number > std::uint64_t(high) || std::int64_t(number) < low)
            invalid();
        return std::int64_t(number);
    }
    const auto number = value->get<std::int64_t>();
    if (number < low || number > high)
        invalid();
    return number;
}

std::string textMatching(const Json* value, const QRegularExpression& pattern)
{
    if (value == nullptr || !value->is_string())
        invalid();
    const std::string text = value->get<std::string>();
    if (!pattern.match(QString::fromStdString(text)).hasMatch())
        invalid();
    return text;
}

} // namespace

BillingPlan::BillingPlan(std::string id, int months, std::int64_t amountMinor, std::string currency, int decimals)
    : _id(std::move(id)), _months(months), _amountMinor(amountMinor), _currency(std::move(currency)),
      _decimals(decimals)
{
}

BillingPlan BillingPlan::fromJson(const Json& object)
{
    if (!object.is_object())
        invalid();
    // Both patterns are anchored and built once, on the first call.
    static const QRegularExpression idShape(QStringLiteral("^[a-zA-Z0-9_-]{1,64}$"));
    static const QRegularExpression currencyShape(QStringLiteral("^[A-Z][A-Z0-9]{1,11}$"));
    const auto member = [&](const char* key) {
        const auto found = object.find(key);
        return found == object.end() ? nullptr : &*found;
    };
    std::string id = textMatching(member("id"), idShape);
    const auto months = int(integerIn(member("months"), 1, 12));
    // The range check has already cut any integer down to 1..12, so this only needs to drop 2, 4,
    // 5 and 7 to 11.
    if (months != 1 && months != 3 && months != 6 && months != 12)
        invalid();
    const std::int64_t amount = integerIn(member("amountMinor"), 1, maxAmountMinor);
    std::string currency = textMatching(member("currency"), currencyShape);
    const auto decimals = int(integerIn(member("decimals"), 0, 8));
    // Checked, not kept: absent or null means the server's default.
    if (const Json* deviceLimit = presentMember(object, "deviceLimit"))
        integerIn(deviceLimit, 1, 10);
    return BillingPlan(std::move(id), months, amount, std::move(currency), decimals);
}

std::string BillingPlan::priceLabel() const
{
    std::string digits = std::to_string(_amountMinor);
    // Left-pads with zeros so that at least one digit stands before the comma. For example, 5
    // minor units at 6 decimals becomes "0000005", then "0,000005". At 2 decimals, 500 needs no
    // padding and gives "5,00".
    if (digits.size() < std::size_t(_decimals) + 1)
        digits.insert(0, std::size_t(_decimals) + 1 - digits.size(), '0');
    if (_decimals > 0)
        digits.insert(digits.size() - std::size_t(_decimals), 1, ',');
    return digits + ' ' + (_currency == "RUB" ? std::string("₽") : _currency);
}

} // namespace keln
