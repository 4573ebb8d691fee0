/*
 * Checks the Russian count phrases and their plural forms: the form follows the last two digits,
 * so 11–14, 111 and 112 take the many form while 21 and 101 take the one form, and negative
 * numbers and the int64 extremes still get a defined form.
 */
#include "core/russian_plural.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace keln {
namespace {

TEST(RussianPlural, TheNounFollowsTheLastTwoDigits)
{
    // Each case gives both nouns; the accusative подписку fits counts that take the one form.
    const struct {
        std::int64_t n;
        const char* profiles;
        const char* subscriptions;
    } cases[] = {
        {0, "0 профилей", "0 подписок"},       {1, "1 профиль", "1 подписку"},
        {2, "2 профиля", "2 подписки"},        {4, "4 профиля", "4 подписки"},
        {5, "5 профилей", "5 подписок"},       {11, "11 профилей", "11 подписок"},
        {12, "12 профилей", "12 подписок"},    {14, "14 профилей", "14 подписок"},
        {21, "21 профиль", "21 подписку"},     {22, "22 профиля", "22 подписки"},
        {25, "25 профилей", "25 подписок"},    {101, "101 профиль", "101 подписку"},
        {111, "111 профилей", "111 подписок"}, {112, "112 профилей", "112 подписок"},
        {1004, "1004 профиля", "1004 подписки"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(russianCount(c.n, "профиль", "профиля", "профилей"), c.profiles) << c.n;
        EXPECT_EQ(russianCount(c.n, "подписку", "подписки", "подписок"), c.subscriptions) << c.n;
    }
}

TEST(RussianPlural, NegativeAndExtremeNumbersStayDefined)
{
    // -1 and -12 take the forms of 1 and 12.
    EXPECT_EQ(russianPluralForm(-1), PluralForm::one);
    EXPECT_EQ(russianPluralForm(-12), PluralForm::many);
    // The minimum ends in …808 and the maximum in …807, both of which take the many form.
    EXPECT_EQ(russianPluralForm(std::numeric_limits<std::int64_t>::min()), PluralForm::many);
    EXPECT_EQ(russianPluralForm(std::numeric_limits<std::int64_t>::max()), PluralForm::many);
}

} // namespace
} // namespace keln
