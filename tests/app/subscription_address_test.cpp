/*
 * Tests SubscriptionAddress. checked trims surrounding whitespace and the leading bytes shown. It
 * accepts only https with a non-empty host and no user info, and throws ConfigParseException with
 * a single message otherwise. normalised gives one canonical text per address, and id derives a
 * short persisted key from it.
 */
#include <profiles/config_parse_exception.hpp>
#include <stores/subscription_address.hpp>

#include <gtest/gtest.h>

using keln::ConfigParseException;
using keln::SubscriptionAddress;

TEST(SubscriptionAddress, AcceptsOnlyHttpsWithAHostAndNoUserInfo)
{
    // Even an empty user info ("@") is refused, and input that is only whitespace counts as empty.
    for (const char* text : {"http://provider.example/sub", "ftp://provider.example/sub", "provider.example/sub",
                             "https://user@provider.example/sub", "https://user:pw@provider.example/sub",
                             "https://@provider.example/sub", "https:///sub", "https://pro vider.example/", "",
                             " \xEF\xBB\xBF "}) {
        try {
            SubscriptionAddress::checked(text);
            ADD_FAILURE() << "accepted " << text;
        } catch (const ConfigParseException& e) {
            EXPECT_EQ(e.message(), "Для подписки нужна ссылка https:// от провайдера.") << text;
        }
    }
    // A non-default port survives the trimming.
    EXPECT_EQ(SubscriptionAddress::checked("\xEF\xBB\xBF https://provider.example:8443/s \n").port(), 8443);
}

TEST(SubscriptionAddress, OneAddressSpeltDifferentlyHasOneStableId)
{
    // Scheme and host case, the default port 443, percent-encoded letters and surrounding spaces
    // all normalise away, while the query keeps its case.
    const char* spellings[] = {
        "https://provider.example/sub?token=AbC",
        "  HTTPS://Provider.EXAMPLE/sub?token=AbC ",
        "https://provider.example:443/sub?token=AbC",
        "https://provider.example/%73ub?token=%41bC",
    };
    for (const char* text : spellings) {
        const auto url = SubscriptionAddress::checked(text);
        EXPECT_EQ(SubscriptionAddress::normalised(url), "https://provider.example/sub?token=AbC") << text;
        // Pinned (sha256sum of the normalised text): the id is persisted, so it
        // must never change for an address.
        EXPECT_EQ(SubscriptionAddress::id(url), "f82f178c23f47bf4") << text;
    }
    // Only the query's letter case differs here, and that is enough for a different id.
    const auto other = SubscriptionAddress::checked("https://provider.example/sub?token=abc");
    EXPECT_NE(SubscriptionAddress::id(other), "f82f178c23f47bf4");
}

TEST(SubscriptionAddress, NormalisesTheRestOfTheAddressOnce)
{
    const struct {
        const char* text;
        const char* normalised;
    } cases[] = {
        {"https://provider.example", "https://provider.example/"},
        {"https://provider.example:8443", "https://provider.example:8443/"},
        {"https://пример.рф/путь", "https://xn--e1afmkfd.xn--p1ai/%D0%BF%D1%83%D1%82%D1%8C"},
        {"https://[2001:DB8::1]/s#Name", "https://[2001:db8::1]/s#Name"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SubscriptionAddress::normalised(SubscriptionAddress::checked(c.text)), c.normalised) << c.text;
}
