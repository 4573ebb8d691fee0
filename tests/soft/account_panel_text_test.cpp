// The account panel's computed texts: balances of any size and sign,
// month words, card discounts and the chain offer's price.
#include "payments/billing_plan.hpp"
#include "soft/account_panel_text.hpp"

#include <gtest/gtest.h>

#include <optional>

using namespace keln;

namespace {

// Builds a plan through the same JSON parsing the app uses, so each case passes the plan's own
// validation; currency and decimals default to RUB with two places, so only the currency and
// decimals cases override them.
BillingPlan plan(const char* id, int months, std::int64_t amountMinor, const char* currency = "RUB", int decimals = 2)
{
    return BillingPlan::fromJson({{"id", id},
                                  {"months", months},
                                  {"amountMinor", amountMinor},
                                  {"currency", currency},
                                  {"decimals", decimals}});
}

// The largest integer a double holds exactly, used to push the discount arithmetic to its top end.
constexpr std::int64_t maxAmount = 9007199254740991; // 2^53 - 1

TEST(AccountPanelText, BalanceIsExactForAnySizeAndEverythingElseIsZero)
{
    const struct {
        std::string units;
        const char* shown;
    } cases[] = {
        {"0", "0 USDT"},
        {"1500000000000000000", "1.5 USDT"},
        {"25", "0.000000000000000025 USDT"},
        {"1000000000000000000", "1 USDT"},
        {"000001500000000000000000", "1.5 USDT"},
        {"-5", "-0.000000000000000005 USDT"},
        {"-1500000000000000000", "-1.5 USDT"},
        {"-0", "0 USDT"},
        // Above 2^64: the digits stay exact.
        {"123456789012345678901234567890", "123456789012.34567890123456789 USDT"},
        {"abc", "0 USDT"},
        {"1e3", "0 USDT"},
        {"1.5", "0 USDT"},
        {"", "0 USDT"},
        {"-", "0 USDT"},
        {"+5", "0 USDT"},
        {" 5", "0 USDT"},
        {"5-", "0 USDT"},
        {"--5", "0 USDT"},
        {"null", "0 USDT"},
        {std::string(5000, '9'), "0 USDT"},
    };
    // The raw units go into the failure message, since many cases share the same expected "0
    // USDT".
    for (const auto& c : cases)
        EXPECT_EQ(AccountPanelText::balance(c.units).toStdString(), c.shown) << c.units;
    // 400 digits are still shown exactly: 382 whole digits, the point, then 18 fractional ones.
    // The 5000-digit case above shows 0 instead, so some length cap lies between the two.
    const std::string huge(400, '7');
    EXPECT_EQ(AccountPanelText::balance(huge).toStdString(),
              std::string(382, '7') + "." + std::string(18, '7') + " USDT");
}

TEST(AccountPanelText, MonthWords)
{
    // The word follows Russian plural forms by count: 1 takes "месяц", 3 takes "месяца", and 6 and
    // 12 take "месяцев".
    for (const auto& [months, shown] : {std::pair{1, "1 месяц"}, {3, "3 месяца"}, {6, "6 месяцев"}, {12, "12 месяцев"}})
        EXPECT_EQ(AccountPanelText::months(months).toStdString(), shown);
}

// The saving compares a plan with the first one-month plan times its months, and only when
// currency and decimals match. For example, 3 × 300 = 900 against 800 saves 100/900 ≈ 11.1 %,
// shown as 11. A plan of 6 at 2100 against 6 × 400 = 2400 saves 12.5 %, shown as 13. A saving that
// rounds to 0, or a negative one, gives an empty string.
TEST(AccountPanelText, DiscountAgainstTheMonthlyPlanOnlyInTheSameMoney)
{
    const BillingPlan monthly = plan("m1", 1, 300);
    const struct {
        const char* name;
        std::vector<BillingPlan> plans;
        BillingPlan priced;
        const char* shown;
    } cases[] = {
        {"11.1 % rounds down", {monthly, plan("m3", 3, 800)}, plan("m3", 3, 800), " · −11%"},
        {"the monthly plan itself", {monthly, plan("m3", 3, 800)}, monthly, ""},
        {"12.5 % rounds away from zero", {plan("a", 1, 400), plan("b", 6, 2100)}, plan("b", 6, 2100), " · −13%"},
        {"no saving", {monthly, plan("m3", 3, 900)}, plan("m3", 3, 900), ""},
        {"dearer than single months", {monthly, plan("m3", 3, 1000)}, plan("m3", 3, 1000), ""},
        {"under half a percent", {plan("a", 1, 1000), plan("b", 12, 11950)}, plan("b", 12, 11950), ""},
        {"no monthly plan", {plan("m3", 3, 800), plan("m6", 6, 1500)}, plan("m3", 3, 800), ""},
        {"another currency", {plan("a", 1, 300, "USD"), plan("m3", 3, 800)}, plan("m3", 3, 800), ""},
        {"other decimals", {plan("a", 1, 300, "RUB", 0), plan("m3", 3, 800)}, plan("m3", 3, 800), ""},
        {"the first monthly plan counts", {monthly, plan("x", 1, 100), plan("m3", 3, 800)}, plan("m3", 3, 800), " · −11%"},
        // 12 × (2^53 − 1) × 100 does not fit 64 bits.
        {"largest amounts", {plan("a", 1, maxAmount), plan("b", 12, maxAmount)}, plan("b", 12, maxAmount), " · −92%"},
        {"largest monthly, cheapest plan", {plan("a", 1, maxAmount), plan("b", 12, 1)}, plan("b", 12, 1), " · −100%"},
    };
    // Both the priced plan and the plan list are passed, because the monthly plan is looked up in
    // the list and not in the priced plan.
    for (const auto& c : cases)
        EXPECT_EQ(AccountPanelText::discount(c.priced, c.plans).toStdString(), c.shown) << c.name;
}

// Unlike the balance, the plan's price keeps all of its decimals (2000000 with 6 places gives
// "2,000000") and uses a comma. With no monthly plan, a fixed dollar text is shown.
TEST(AccountPanelText, ChainPriceIsTheMonthlyPlansOrTwoDollars)
{
    const BillingPlan monthly = plan("m1", 1, 2000000, "USDT", 6);
    EXPECT_EQ(AccountPanelText::monthlyPrice(&monthly).toStdString(), "2,000000 USDT / месяц");
    EXPECT_EQ(AccountPanelText::monthlyPrice(nullptr).toStdString(), "$2 / месяц");
}

} // namespace
