#pragma once
// The account panel's computed texts. Balances and discounts use exact
// integers: balances have 18 decimals and arrive as text of any length.
#include <QString>

#include <string_view>
#include <vector>

namespace keln {

class BillingPlan;

class AccountPanelText {
public:
    // Units of 10^-18 USDT as "1.5 USDT"; anything but an optional minus and
    // digits counts as 0.
    static QString balance(std::string_view units);
    // "1 месяц", "3 месяца", "6 месяцев".
    static QString months(int months);
    // " · −11%" when `plan` costs less than as many single months of the
    // first monthly plan in `plans` (same currency and decimals), else "".
    static QString discount(const BillingPlan& plan, const std::vector<BillingPlan>& plans);
    // The chain offer's price: the monthly plan's label, or the fixed "$2"
    // when no plan is offered.
    static QString monthlyPrice(const BillingPlan* monthly);
};

} // namespace keln
