// Payments of the account session against the stand-in's payment routes:
// orders made, reused and checked, the shared wait with its tick limits
// (driven by short periods), the stored orders and the messages.
#include "account_state_fixture.hpp"

using namespace account_test;

namespace {

class AccountPaymentTest : public AccountStateTest {
protected:
    // Returns nothing when no value is kept under the name, otherwise the kept text parsed as
    // JSON.
    std::optional<Json> stored(const char* name)
    {
        SecureValues values;
        const auto text = awaitFuture(values.read(name));
        return text ? std::optional(Json::parse(*text)) : std::nullopt;
    }

    void store(const char* name, const Json& value)
    {
        SecureValues values;
        awaitFuture(values.write(name, value.dump()));
    }

    // Counts every recorded request, so tests that need counts from one moment subtract a count
    // taken before it.
    qsizetype requestsTo(const QByteArray& prefix)
    {
        qsizetype count = 0;
        for (const TestRequest& request : api.server().requests())
            count += request.path.startsWith(prefix) ? 1 : 0;
        return count;
    }

    // Counts account refreshes, which go to the account's own route.
    qsizetype statusRequests() { return requestsTo("/api/vpn/me"); }
};

} // namespace

// A signed-in state has already read both providers' capabilities, and the card offer carries two
// plans.
TEST_F(AccountPaymentTest, TheRefreshReadsBothProvidersPlans)
{
    auto state = signedInState();
    ASSERT_TRUE(state->chainCapabilities().enabled);
    ASSERT_TRUE(state->cardCapabilities().enabled);
    EXPECT_EQ(state->cardCapabilities().plans.size(), 2u);
    // The chain offer shows and buys the one-month plan, not the first one.
    ASSERT_NE(state->chainMonthlyPlan(), nullptr);
    EXPECT_EQ(state->chainMonthlyPlan()->priceLabel(), "0,000002 USDT");

    // Plans read stay after sign-out.
    awaitFuture(state->signOut());
    EXPECT_TRUE(state->chainCapabilities().enabled);
}

// Each case fails one capabilities route with a 503. A failing card route only disables the card
// offer and sets no message. A failing chain route keeps the card offer but fails the refresh with
// a message.
TEST_F(AccountPaymentTest, AFailedCardOfferHidesOnlyItAndAFailedChainOfferFailsTheRefresh)
{
    const struct {
        QByteArray failingPath;
        bool cardEnabled;
        std::optional<std::string> message;
    } cases[] = {
        {"/api/vpn/billing/platega/capabilities", false, std::nullopt},
        {"/api/vpn/billing/capabilities", true, "Сервис оплаты недоступен"},
    };
    for (const auto& c : cases) {
        auto state = signedInState();
        api.setOverride([&](const TestRequest& request) -> std::optional<TestResponse> {
            if (request.path == c.failingPath)
                return testReply(503, R"({"error":"down"})");
            return std::nullopt;
        });
        awaitFuture(state->refresh());
        EXPECT_EQ(state->message(), c.message) << c.failingPath.toStdString();
        EXPECT_EQ(state->cardCapabilities().enabled, c.cardEnabled) << c.failingPath.toStdString();
        // The chain offer read before stays.
        EXPECT_TRUE(state->chainCapabilities().enabled);
        // The override is cleared because the next case's signedInState runs before its own
        // override is set.
        api.setOverride({});
    }
}

TEST_F(AccountPaymentTest, PressingChainPayTwiceSendsTheSameKeyAndReopensTheOrder)
{
    auto state = signedInState();
    // pay(1) picks the one-month chain plan, as the stored planId shows.
    ASSERT_TRUE(awaitFuture(state->pay(1)));
    EXPECT_TRUE(state->awaitingPayment());
    EXPECT_EQ(state->awaitedPayment(), PaymentKind::chain);
    const Json first = *stored("order");
    EXPECT_EQ(first.at("account"), "u42");
    EXPECT_EQ(first.at("planId"), "chain-1m");
    EXPECT_EQ(opened.back().toStdString(), MakerApiStandIn::chainCheckout + first.at("id").get<std::string>());

    // The second press re-sends the stored idempotency key, so the server sees the same key twice
    // and the same link opens again.
    ASSERT_TRUE(awaitFuture(state->pay(1)));
    ASSERT_EQ(api.chainKeys.size(), 2u);
    EXPECT_EQ(api.chainKeys[0], api.chainKeys[1]);
    EXPECT_EQ(api.chainKeys[0], first.at("key"));
    EXPECT_EQ(opened.back(), opened[opened.size() - 2]);

    // A press that fails on the way leaves the accepted order as it was.
    api.setOverride([](const TestRequest& request) -> std::optional<TestResponse> {
        if (request.path == "/api/vpn/billing/orders")
            return testReply(503, "{}");
        return std::nullopt;
    });
    // A 503 on order creation fails the press with the payment-service message, while the stored
    // order stays equal to the first one.
    EXPECT_FALSE(awaitFuture(state->pay(1)));
    EXPECT_EQ(state->message(), "Сервис оплаты недоступен");
    EXPECT_EQ(stored("order"), first);
}

TEST_F(AccountPaymentTest, AStoredKeyIsReusedOnlyWhenSoundAndForTheSameAccountAndPlan)
{
    // A 43-character key counts as sound here, since the first case reuses it. The other cases
    // change the account, the plan, the length, add a trailing "=" or drop the key, and each of
    // these forces a fresh key.
    const std::string goodKey(43, 'G');
    const struct {
        Json record;
        bool reused;
    } cases[] = {
        {{{"account", "u42"}, {"key", goodKey}, {"planId", "chain-1m"}}, true},
        // Records written before the plan was kept were for the same plan.
        {{{"account", "u42"}, {"key", goodKey}}, true},
        {{{"account", "u42"}, {"key", goodKey}, {"planId", "chain-3m"}}, false},
        {{{"account", "u7"}, {"key", goodKey}}, false},
        {{{"account", "u42"}, {"key", "short"}}, false},
        {{{"account", "u42"}, {"key", goodKey + "="}}, false},
        {{{"account", "u42"}}, false},
    };
    auto state = signedInState();
    // One state serves every case. Each case overwrites the stored record and clears the recorded
    // keys, so exactly one key is sent per press.
    for (const auto& c : cases) {
        store("order", c.record);
        api.chainKeys.clear();
        ASSERT_TRUE(awaitFuture(state->pay(1))) << c.record.dump();
        ASSERT_EQ(api.chainKeys.size(), 1u);
        EXPECT_EQ(api.chainKeys[0] == goodKey, c.reused) << c.record.dump();
        // Reused or new, the key that was sent passes the idempotency-key check and becomes the
        // stored one.
        EXPECT_TRUE(KelnChainBilling::isIdempotencyKey(api.chainKeys[0]));
        EXPECT_EQ(stored("order")->at("key"), api.chainKeys[0]);
    }
}

TEST_F(AccountPaymentTest, APaymentPolledToPaidRefreshesTheAccount)
{
    const struct {
        PaymentKind kind;
    } cases[] = {{PaymentKind::chain}, {PaymentKind::card}};
    // With 1 ms check periods the scripted statuses run out quickly; three pending replies come
    // before paid.
    timing.chainCheckPeriod = timing.cardCheckPeriod = 1ms;
    api.chainScript = api.cardScript = {"pending", "pending", "pending", "paid"};
    for (const auto& c : cases) {
        auto state = signedInState();
        std::optional<BillingOrderStatus> ended;
        QObject::connect(state.get(), &AccountState::paymentEnded, state.get(),
                         [&](PaymentKind kind, BillingOrderStatus status) {
                             EXPECT_EQ(kind, c.kind);
                             ended = status;
                         });
        // The account route now reports a lifetime subscription, so the refresh after payment
        // shows up through subscription().lifetime.
        api.status = {{"subscription", {{"lifetime", true}, {"balanceUnits", "0"}}}};
        ASSERT_TRUE(awaitFuture(c.kind == PaymentKind::chain ? state->pay(1) : state->payCard("card-1m")));
        ASSERT_TRUE(waitUntil(*state, [&] { return ended.has_value(); }));
        EXPECT_EQ(ended, BillingOrderStatus::paid);
        EXPECT_FALSE(state->awaitingPayment());
        EXPECT_TRUE(state->subscription().lifetime);
        // A paid order is removed from storage. Chain orders are kept under "order" and card
        // orders under "card_order".
        EXPECT_FALSE(stored(c.kind == PaymentKind::chain ? "order" : "card_order").has_value());
        // Reset so that the next case's sign-in starts from an empty account status.
        api.status = Json::object();
    }
}

TEST_F(AccountPaymentTest, TheWaitEndsAfterItsTickLimitAndAPaymentLinkStillChecks)
{
    const struct {
        PaymentKind kind;
        int limit;
        QByteArray statusPath;
    } cases[] = {
        {PaymentKind::chain, 40, "/api/vpn/billing/orders/"},
        {PaymentKind::card, 60, "/api/vpn/billing/platega/orders/"},
    };
    // No script is set here, so the wait ends only at its tick limit: 40 checks for chain and 60
    // for card.
    timing.chainCheckPeriod = timing.cardCheckPeriod = 1ms;
    for (const auto& c : cases) {
        auto state = signedInState();
        const qsizetype before = requestsTo(c.statusPath);
        ASSERT_TRUE(awaitFuture(c.kind == PaymentKind::chain ? state->pay(1) : state->payCard("card-3m")));
        ASSERT_TRUE(waitUntil(*state, [&] { return !state->awaitingPayment(); }));
        // Exactly the limit's number of status checks is made, counted from before the press.
        EXPECT_EQ(requestsTo(c.statusPath) - before, c.limit);
        // An order whose wait timed out is still stored, so it can still be checked later.
        EXPECT_TRUE(stored(c.kind == PaymentKind::chain ? "order" : "card_order").has_value());

        const qsizetype refreshes = statusRequests();
        // Coming back through the payment link makes one more status check and one account
        // refresh, even though the wait had already ended.
        awaitFuture(state->handleReturn("kelnvpn://payment"));
        EXPECT_EQ(requestsTo(c.statusPath) - before, c.limit + 1);
        EXPECT_EQ(statusRequests(), refreshes + 1);
    }
}

TEST_F(AccountPaymentTest, FinalStatusesEndThePaymentWithTheirMessage)
{
    const struct {
        PaymentKind kind;
        std::vector<std::string> script;
        bool payResult;
        const char* message;
    } cases[] = {
        {PaymentKind::chain, {"expired"}, false, "Заказ закрыт. Создайте новый."},
        {PaymentKind::card, {"failed"}, false, "Счёт закрыт. Создайте новый."},
        {PaymentKind::chain, {"pending", "underpaid"}, true,
         "Заказ закрыт. Средства, зачисленные в VPN, сохраняются на балансе."},
        {PaymentKind::card, {"pending", "underpaid"}, true, "Сумма платежа меньше счёта. Напишите в поддержку."},
        {PaymentKind::card, {"pending", "expired"}, true, "Платёж не прошёл. Попробуйте ещё раз."},
        {PaymentKind::card, {"pending", "refunded"}, true, "Платёж не прошёл. Попробуйте ещё раз."},
    };
    // A final status on the very first check makes pay itself return false. One that follows a
    // pending reply lets pay succeed and ends the wait later. Either way the case's message is
    // shown and the stored order is removed.
    timing.chainCheckPeriod = timing.cardCheckPeriod = 1ms;
    for (const auto& c : cases) {
        api.chainScript = api.cardScript = c.script;
        auto state = signedInState();
        EXPECT_EQ(awaitFuture(c.kind == PaymentKind::chain ? state->pay(1) : state->payCard("card-1m")), c.payResult);
        // Waits for both conditions, so the check reads the message that was set when the wait
        // ended.
        ASSERT_TRUE(waitUntil(*state, [&] { return !state->awaitingPayment() && state->message().has_value(); }));
        EXPECT_EQ(state->message(), c.message);
        EXPECT_FALSE(stored(c.kind == PaymentKind::chain ? "order" : "card_order").has_value());
    }
}

TEST_F(AccountPaymentTest, AnOldOrderClosingDoesNotEndTheWaitForANewOne)
{
    auto state = signedInState();
    // The card order fails on its second check, while the chain order made after it becomes the
    // awaited one.
    api.cardScript = {"pending", "failed"};
    ASSERT_TRUE(awaitFuture(state->payCard("card-1m")));
    ASSERT_TRUE(awaitFuture(state->pay(1)));
    EXPECT_EQ(state->awaitedPayment(), PaymentKind::chain);

    // The return to the foreground checks both orders.
    awaitFuture(state->resume());
    // The card failure's message shows and its stored order goes, yet the chain order stays
    // awaited and stored.
    EXPECT_EQ(state->message(), "Платёж не прошёл. Попробуйте ещё раз.");
    EXPECT_FALSE(stored("card_order").has_value());
    EXPECT_EQ(state->awaitedPayment(), PaymentKind::chain);
    EXPECT_TRUE(stored("order").has_value());
}

TEST_F(AccountPaymentTest, RefusedOrUnopenablePaymentsSayWhy)
{
    auto state = signedInState();
    // pay(3) is refused before any order request reaches the server.
    EXPECT_FALSE(awaitFuture(state->pay(3)));
    EXPECT_EQ(requestsTo("/api/vpn/billing/orders"), 0);

    // With the browser refusing to open, each kind fails with its own message and no wait starts.
    browserOpens = false;
    EXPECT_FALSE(awaitFuture(state->pay(1)));
    EXPECT_EQ(state->message(), "Не удалось открыть KELN Chain");
    EXPECT_FALSE(awaitFuture(state->payCard("card-1m")));
    EXPECT_EQ(state->message(), "Не удалось открыть страницу оплаты");
    EXPECT_FALSE(state->awaitingPayment());
    browserOpens = true;

    const struct {
        QByteArray path;
        QByteArray reply;
        const char* message;
    } cases[] = {
        {"/api/vpn/billing/platega/orders", R"({"error":"Лимит <b>исчерпан</b>"})", "Лимит <b>исчерпан</b>"},
        {"/api/vpn/billing/orders",
         R"({"id":"x1","status":"pending","checkoutUrl":"https://chain.pay.test.evil.com/c"})",
         "Нет связи с сервисом. Попробуйте ещё раз."},
        {"/api/vpn/billing/capabilities", R"({"version":1,"provider":"keln-chain","enabled":false})",
         "Тариф временно недоступен"},
    };
    // In the first case a card order error passes the server's text through as it is, markup
    // included. In the second, a chain order reply carrying that checkout link is rejected with
    // the generic connection message. In the third, a disabled chain offer read on the way refuses
    // the plan.
    for (const auto& c : cases) {
        api.setOverride([&](const TestRequest& request) -> std::optional<TestResponse> {
            if (request.path == c.path)
                return testReply(c.path.contains("platega") ? 400 : 200, c.reply);
            return std::nullopt;
        });
        const bool paid = awaitFuture(c.path.contains("platega") ? state->payCard("card-1m") : state->pay(1));
        EXPECT_FALSE(paid) << c.path.toStdString();
        EXPECT_EQ(state->message(), c.message) << c.path.toStdString();
    }
}

TEST_F(AccountPaymentTest, WithoutASessionPayingStartsTheSignIn)
{
    // The browser never approves, so the sign-in started by pay stays pending and no billing
    // request is made.
    browserApproves = false;
    auto state = makeState();
    awaitFuture(state->restore());
    EXPECT_FALSE(awaitFuture(state->pay(1)));
    EXPECT_TRUE(waitUntil(*state, [&] { return state->signInPending(); }));
    EXPECT_EQ(requestsTo("/api/vpn/billing/"), 0);
}

TEST_F(AccountPaymentTest, SigningOutEndsTheWait)
{
    auto state = signedInState();
    ASSERT_TRUE(awaitFuture(state->payCard("card-1m")));
    awaitFuture(state->signOut());
    // Signing out ends a running card wait at once.
    EXPECT_FALSE(state->awaitingPayment());
}

TEST_F(AccountPaymentTest, APressDuringACheckWaitsForIt)
{
    auto state = signedInState();
    ASSERT_TRUE(awaitFuture(state->pay(1)));
    const std::string firstKey = stored("order")->at("key");
    // The check's status request is held; it will say the order was paid.
    api.setOverride([](const TestRequest& request) -> std::optional<TestResponse> {
        if (!request.path.startsWith("/api/vpn/billing/orders/"))
            return std::nullopt;
        TestResponse held = testReply(200, QByteArray(R"({"id":")") + request.path.mid(24) + R"(","status":"paid"})");
        held.held = true;
        return held;
    });
    const qsizetype before = api.server().requests().size();
    auto check = state->handleReturn("kelnvpn://payment");
    // Waits until the held status request has arrived, then clears the override so the press's own
    // requests are answered normally.
    ASSERT_TRUE(api.server().awaitRequests(before + 1));
    api.setOverride({});
    auto press = state->pay(1);
    // Nothing of the press may reach the server while the check runs; an
    // absence has no event to await, so a short bounded look.
    EXPECT_FALSE(api.server().awaitRequests(before + 2, std::chrono::milliseconds(500)));
    // Releasing the held reply lets the check finish and see the order as paid.
    api.server().release();
    awaitFuture(check);
    // The press read the stored order only after the check had closed it, so
    // it made a new order rather than re-sending the paid one's key.
    ASSERT_TRUE(awaitFuture(press));
    EXPECT_NE(stored("order")->at("key"), firstKey);
    // The new chain order is the awaited one, and the paid order leaves no message behind.
    EXPECT_EQ(state->awaitedPayment(), PaymentKind::chain);
    EXPECT_FALSE(state->message().has_value());
}
