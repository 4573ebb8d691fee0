#include "soft/account_panel_text.hpp"

#include "payments/billing_plan.hpp"

// GCC's optimiser sees limbs of a fresh cpp_int as maybe uninitialised
// (MinGW, -O3); the library initialises them before use.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <boost/multiprecision/cpp_int.hpp>
#pragma GCC diagnostic pop

#include <algorithm>

namespace keln {
namespace {

using boost::multiprecision::cpp_int;

constexpr std::size_t balanceDecimals = 18;
// A reply is at most 64 KiB; a balance longer than this is no balance.
constexpr std::size_t maxBalanceDigits = 4096;

// An optional minus and decimal digits; anything else, and any number too
// long to be a balance, is 0.
cpp_int parseUnits(std::string_view text)
{
    const bool negative = !text.empty() && text.front() == '-';
    if (negative)
        text.remove_prefix(1);
    if (text.empty() || text.size() > maxBalanceDigits
        || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    // A leading zero would make the parser read octal.
    text.remove_prefix(std::min(text.find_first_not_of('0'), text.size()));
    const cpp_int magnitude = text.empty() ? cpp_int(0) : cpp_int(std::string(text));
    return negative ? cpp_int(-magnitude) : magnitude;
}

} // namespace

QString AccountPanelText::balance(std::string_view units)
{
    const cpp_int value = parseUnits(units);
    std::string digits = cpp_int(boost::multiprecision::abs(value)).str();
    if (digits.size() <= balanceDecimals)
        digits.insert(0, balanceDecimals + 1 - digits.size(), '0');
    const std::string whole = digits.substr(0, digits.size() - balanceDecimals);
    std::string fraction = digits.substr(digits.size() - balanceDecimals);
    fraction.erase(fraction.find_last_not_of('0') + 1);
    const std::string sign = value < 0 ? "-" : "";
    return QString::fromStdString(sign + whole + (fraction.empty() ? "" : "." + fraction) + " USDT");
}

QString AccountPanelText::months(int months)
{
    if (months == 1)
        return QStringLiteral("1 месяц");
    if (months == 3)
        return QStringLiteral("3 месяца");
    return QString::number(months) + QStringLiteral(" месяцев");
}

QString AccountPanelText::discount(const BillingPlan& plan, const std::vector<BillingPlan>& plans)
{
    const auto monthly = std::find_if(plans.begin(), plans.end(), [](const BillingPlan& p) { return p.months() == 1; });
    if (monthly == plans.end() || *monthly == plan || monthly->currency() != plan.currency()
        || monthly->decimals() != plan.decimals())
        return {};
    const cpp_int full = cpp_int(plan.months()) * monthly->amountMinor();
    if (full <= 0)
        return {};
    const cpp_int scaled = (full - plan.amountMinor()) * 100;
    cpp_int percent = scaled / full;
    // Half away from zero: a remainder of at least half the divisor rounds
    // outwards, on either side of zero.
    const cpp_int remainder = scaled % full;
    if (2 * cpp_int(boost::multiprecision::abs(remainder)) >= full)
        percent += scaled < 0 ? -1 : 1;
    if (percent <= 0)
        return {};
    return QStringLiteral(" · −") + QString::fromStdString(percent.str()) + QStringLiteral("%");
}

QString AccountPanelText::monthlyPrice(const BillingPlan* monthly)
{
    return (monthly != nullptr ? QString::fromStdString(monthly->priceLabel()) : QStringLiteral("$2"))
         + QStringLiteral(" / месяц");
}

} // namespace keln
