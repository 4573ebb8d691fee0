// Plans, capabilities and orders of both payment providers as the servers
// send them: what is accepted, what is refused, and the price labels.
#include <core/format_exception.hpp>
#include <core/trusted_origin.hpp>
#include <payments/billing_capabilities.hpp>
#include <payments/billing_order.hpp>
#include <payments/billing_plan.hpp>
#include <payments/keln_chain_billing.hpp>

#include <gtest/gtest.h>

using namespace keln;
using Json = nlohmann::json;

namespace {

// Starts from a valid plan and overlays changes with update, so each case differs from the valid
// base only in the keys given. A null value stays as a null member rather than removing the key.
Json plan(Json changes = Json::object())
{
    Json p = {{"id", "plan_1-a"}, {"months", 1}, {"amountMinor", 500}, {"currency", "RUB"}, {"decimals", 2}};
    p.update(changes);
    return p;
}

// Returns the FormatException text, or "accepted" when read throws nothing. Other exception types
// escape and fail the test.
std::string failure(const std::function<void()>& read)
{
    try {
        read();
    } catch (const FormatException& e) {
        return e.what();
    }
    return "accepted";
}

} // namespace

TEST(BillingPlan, ReadsEveryMemberAndRefusesAnyRuleBroken)
{
    // deviceLimit 10 is the top of its accepted range; 11 and 0 are refused below.
    const BillingPlan read = BillingPlan::fromJson(plan({{"deviceLimit", 10}}));
    EXPECT_EQ(read.id(), "plan_1-a");
    EXPECT_EQ(read.months(), 1);
    EXPECT_EQ(read.amountMinor(), 500);
    EXPECT_EQ(read.currency(), "RUB");
    EXPECT_EQ(read.decimals(), 2);

    // Accepted edges: a null deviceLimit, 12 months, an amount of 2^53 − 1, 8 or 0 decimals, a
    // currency of four upper-case letters or of a letter and a digit, and a 64-character id.
    const Json accepted[] = {
        plan({{"deviceLimit", nullptr}}),
        plan({{"months", 12}, {"amountMinor", 9007199254740991LL}, {"decimals", 8}, {"currency", "USDT"}}),
        plan({{"decimals", 0}, {"currency", "A1"}, {"id", std::string(64, 'z')}}),
    };
    for (const Json& p : accepted)
        EXPECT_EQ(failure([&] { BillingPlan::fromJson(p); }), "accepted") << p.dump();

    Json withoutId = plan();
    withoutId.erase("id");
    // Each entry breaks one rule. The id is missing, empty, 65 long, dotted or not a string. The
    // months are unsupported, a float 1.0 or a string. The amount is zero, negative, 2^53 or past
    // 64 bits. The decimals are outside 0 to 8. The currency is lower case, one letter or too
    // long. The deviceLimit is 0, 11 or a string. The last entry is not an object. All share one
    // message.
    const Json refused[] = {
        withoutId,
        plan({{"id", ""}}),
        plan({{"id", std::string(65, 'z')}}),
        plan({{"id", "a.b"}}),
        plan({{"id", 7}}),
        plan({{"months", 2}}),
        plan({{"months", Json::parse("1.0")}}),
        plan({{"months", "1"}}),
        plan({{"amountMinor", 0}}),
        plan({{"amountMinor", -5}}),
        plan({{"amountMinor", 9007199254740992LL}}),
        plan({{"amountMinor", Json::parse("18446744073709551616")}}),
        plan({{"decimals", 9}}),
        plan({{"decimals", -1}}),
        plan({{"currency", "rub"}}),
        plan({{"currency", "R"}}),
        plan({{"currency", "RUBLESANDMORE"}}),
        plan({{"deviceLimit", 11}}),
        plan({{"deviceLimit", 0}}),
        plan({{"deviceLimit", "2"}}),
        Json::array(),
    };
    for (const Json& p : refused)
        EXPECT_EQ(failure([&] { BillingPlan::fromJson(p); }), "Invalid billing plan") << p.dump();
}

TEST(BillingPlan, PriceLabelKeepsEveryMinorDigit)
{
    const struct {
        std::int64_t amount;
        int decimals;
        const char* currency;
        const char* label;
    } cases[] = {
        {500, 2, "RUB", "5,00 ₽"},
        {5, 2, "RUB", "0,05 ₽"},
        {2, 6, "USDT", "0,000002 USDT"},
        {150, 0, "RUB", "150 ₽"},
        {123456789, 2, "RUB", "1234567,89 ₽"},
        {100, 2, "EUR", "1,00 EUR"},
        {9007199254740991LL, 8, "USDT", "90071992,54740991 USDT"},
    };
    // Worked example: 123456789 with 2 decimals splits into 1234567 and 89, giving "1234567,89".
    // The amount 2 with 6 decimals is zero-padded to "0,000002". With 0 decimals there is no
    // separator. RUB prints as a sign, while other codes print as letters.
    for (const auto& c : cases)
        EXPECT_EQ(BillingPlan::fromJson(plan({{"amountMinor", c.amount}, {"decimals", c.decimals}, {"currency", c.currency}}))
                      .priceLabel(),
                  c.label);
}

TEST(BillingCapabilities, KelnChainRefusesTheWholeReplyForOneBadPlan)
{
    // Builds a valid chain capabilities reply with one plan, then overlays the given keys.
    const auto chain = [](Json changes) {
        Json c = {{"version", 1}, {"provider", "keln-chain"}, {"enabled", true}, {"plans", {plan()}}};
        c.update(changes);
        return c;
    };
    // Plans keep their reply order, and monthlyPlan finds the one-month plan even when it is not
    // first.
    const auto read = BillingCapabilities::fromJson(chain({{"plans", {plan({{"months", 3}, {"id", "q"}}), plan()}}}));
    ASSERT_EQ(read.plans.size(), 2u);
    EXPECT_TRUE(read.enabled);
    EXPECT_EQ(read.plans[0].id(), "q");
    ASSERT_NE(read.monthlyPlan(), nullptr);
    EXPECT_EQ(read.monthlyPlan()->id(), "plan_1-a");
    // A disabled reply, or an enabled flag that is a string rather than a boolean, yields the
    // default value without the plans being read. So the garbage plans raise nothing.
    EXPECT_EQ(BillingCapabilities::fromJson(chain({{"enabled", false}, {"plans", "garbage"}})), BillingCapabilities{});
    EXPECT_EQ(BillingCapabilities::fromJson(chain({{"enabled", "true"}})), BillingCapabilities{});

    // A single bad entry refuses the whole reply. The 13 identical plans report the list size
    // rather than duplicates, so the size check comes before the duplicate check. A version of the
    // wrong value or type, a wrong provider, or a non-object is a protocol error.
    const std::pair<Json, const char*> refused[] = {
        {chain({{"version", 2}}), "Unsupported billing protocol"},
        {chain({{"version", "1"}}), "Unsupported billing protocol"},
        {chain({{"provider", "platega"}}), "Unsupported billing protocol"},
        {Json::array(), "Unsupported billing protocol"},
        {chain({{"plans", Json::array()}}), "Invalid billing plans"},
        {chain({{"plans", Json::object()}}), "Invalid billing plans"},
        {chain({{"plans", Json(13, plan())}}), "Invalid billing plans"},
        {chain({{"plans", {plan(), plan()}}}), "Duplicate billing plans"},
        {chain({{"plans", {plan(), plan({{"months", 2}, {"id", "b"}})}}}), "Invalid billing plan"},
        {chain({{"plans", {plan(), 5}}}), "Invalid billing plan"},
    };
    for (const auto& [reply, error] : refused)
        EXPECT_EQ(failure([&] { BillingCapabilities::fromJson(reply); }), error) << reply.dump();
}

TEST(PlategaCapabilities, SkipsBrokenAndForeignPlans)
{
    const auto card = [](Json plans) {
        return Json{{"version", 1}, {"provider", "platega"}, {"enabled", true}, {"plans", plans}};
    };
    // Of five entries, the two-month plan, the string and the EUR plan are skipped, leaving both
    // copies of the base plan. So, unlike the chain reply, bad entries are dropped rather than
    // refusing the reply.
    const auto read = PlategaCapabilities::fromJson(
        card({plan(), plan({{"months", 2}}), "text", plan({{"id", "eur"}, {"currency", "EUR"}}), plan()}));
    EXPECT_TRUE(read.enabled);
    // Repeated plans are not the card reply's concern.
    ASSERT_EQ(read.plans.size(), 2u);
    EXPECT_EQ(read.plans[1].id(), "plan_1-a");

    // When every plan is skipped, the result is the default value. An empty plan array and the
    // chain provider name still throw.
    EXPECT_EQ(PlategaCapabilities::fromJson(card({plan({{"currency", "EUR"}})})), PlategaCapabilities{});
    EXPECT_EQ(failure([&] { PlategaCapabilities::fromJson(card(Json::array())); }), "Invalid billing plans");
    EXPECT_EQ(failure([&] {
                  Json reply = card({plan()});
                  reply["provider"] = "keln-chain";
                  PlategaCapabilities::fromJson(reply);
              }),
              "Unsupported billing protocol");
}

TEST(BillingOrder, ReadsStatusAndTrustedCheckoutOnly)
{
    const TrustedOrigin site("https://pay.example.com");
    const auto order = [](Json changes) {
        Json o = {{"id", "ord_1"}, {"status", "pending"}, {"checkoutUrl", "https://pay.example.com/c/ord_1"}};
        o.update(changes);
        return o;
    };
    const BillingOrder read = BillingOrder::fromJson(order(Json::object()), site);
    EXPECT_EQ(read.id, "ord_1");
    EXPECT_EQ(read.status, BillingOrderStatus::pending);
    EXPECT_EQ(read.checkoutUrl->toString(), "https://pay.example.com/c/ord_1");
    // A paid order may lack a checkout address, while the refused list shows that a pending one
    // may not.
    EXPECT_EQ(BillingOrder::fromJson(order({{"status", "paid"}, {"checkoutUrl", nullptr}}), site).status,
              BillingOrderStatus::paid);

    // The id must be a string of 1 to 128 characters, and the status must be present and match
    // case exactly. The checkout must be absolute https on the trusted host, with no other port
    // and no user info. A subdomain is refused here, unlike for the card order below.
    const std::pair<Json, const char*> refused[] = {
        {order({{"id", ""}}), "Invalid order"},
        {order({{"id", std::string(129, 'a')}}), "Invalid order"},
        {order({{"id", 12}}), "Invalid order"},
        {order({{"status", "PAID"}}), "Invalid order status"},
        {order({{"status", nullptr}}), "Invalid order status"},
        {order({{"checkoutUrl", nullptr}}), "Missing checkout address"},
        {order({{"checkoutUrl", "http://pay.example.com/c"}}), "Untrusted checkout address"},
        {order({{"checkoutUrl", "https://pay.example.com:8443/c"}}), "Untrusted checkout address"},
        {order({{"checkoutUrl", "https://u:p@pay.example.com/c"}}), "Untrusted checkout address"},
        {order({{"checkoutUrl", "https://evil.pay.example.com/c"}}), "Untrusted checkout address"},
        {order({{"checkoutUrl", "/c/ord_1"}}), "Untrusted checkout address"},
    };
    for (const auto& [reply, error] : refused)
        EXPECT_EQ(failure([&] { BillingOrder::fromJson(reply, site); }), error) << reply.dump();
}

TEST(PlategaOrder, TrustsTheProviderDomainAndItsSubDomainsOnly)
{
    const TrustedOrigin provider("https://platega.io");
    const auto withCheckout = [](const char* url) {
        return Json{{"id", "0a1b2c3d-0000"}, {"status", "pending"}, {"checkoutUrl", url}};
    };
    // The card provider's domain is trusted at any subdomain depth over https on the default port
    // or an explicit 443. Look-alike names, the domain used as a prefix of another host, another
    // port, user info and plain http are all refused.
    const std::pair<const char*, bool> addresses[] = {
        {"https://platega.io/pay", true},
        {"https://app.platega.io/pay?x=1", true},
        {"https://a.b.platega.io:443/pay", true},
        {"https://evilplatega.io/pay", false},
        {"https://platega.io.evil.com/pay", false},
        {"https://app.platega.io:8443/pay", false},
        {"https://user@app.platega.io/pay", false},
        {"http://app.platega.io/pay", false},
    };
    for (const auto& [url, trusted] : addresses)
        EXPECT_EQ(failure([&] { PlategaOrder::fromJson(withCheckout(url), provider); }),
                  trusted ? "accepted" : "Untrusted checkout address")
            << url;
    // A three-character first group, an underscore or an empty string is refused. Plain letters
    // pass up to 64 characters.
    const std::pair<const char*, bool> ids[] = {
        {"abcd-123", true}, {"abc-123", false}, {"abcd_1234", false}, {"", false},
    };
    for (const auto& [id, valid] : ids)
        EXPECT_EQ(PlategaOrder::isOrderId(id), valid) << id;
    EXPECT_TRUE(PlategaOrder::isOrderId(std::string(64, 'a')));
    EXPECT_FALSE(PlategaOrder::isOrderId(std::string(65, 'a')));
}

TEST(KelnChainBilling, IdempotencyKeysAreSixteenToOneHundredTwentyEightUrlSafeCharacters)
{
    // Both bounds, 16 and 128, are inclusive. '-' counts as URL-safe while '=' does not.
    EXPECT_FALSE(KelnChainBilling::isIdempotencyKey(std::string(15, 'k')));
    EXPECT_TRUE(KelnChainBilling::isIdempotencyKey(std::string(16, 'k')));
    EXPECT_TRUE(KelnChainBilling::isIdempotencyKey(std::string(128, '-')));
    EXPECT_FALSE(KelnChainBilling::isIdempotencyKey(std::string(129, 'k')));
    EXPECT_FALSE(KelnChainBilling::isIdempotencyKey(std::string(20, 'k') + "="));
}
