// Both payment clients against the local stand-in of the maker's API: what
// they send, the size cap, refusals and their texts.
#include "await_future.hpp"
#include "maker_api_stand_in.hpp"
#include "test_environment.hpp"

#include <core/format_exception.hpp>
#include <core/https_exchange.hpp>
#include <payments/billing_error.hpp>
#include <payments/keln_chain_billing.hpp>
#include <payments/platega_billing.hpp>

#include <gtest/gtest.h>

using namespace keln;
using namespace std::chrono_literals;
using Json = nlohmann::json;

namespace {

class BillingClientTest : public ::testing::Test {
protected:
    // Connections cut short (refusals at the head, replies over the cap) are
    // gone before the next test.
    void TearDown() override { EXPECT_TRUE(api.server().awaitAllClosed()); }

    template <typename Client>
    Client client()
    {
        // Starts from the deployed endpoint and replaces only its API origin, so limits and other
        // settings stay as deployed unless a test changes them.
        BillingEndpoint endpoint = Client::fromDeployment().endpoint();
        endpoint.api = TrustedOrigin(api.origin());
        return Client(endpoint);
    }

    // The shown text of a failure, or the internal kind of the others.
    template <typename T>
    std::string outcome(QFuture<T> future)
    {
        // awaitFuture rethrows the future's failure, and the catch clauses map service refusals,
        // format errors and transport errors to distinct prefixes. Any other exception escapes and
        // fails the test.
        try {
            awaitFuture(future);
        } catch (const BillingServiceError& e) {
            return std::string("shown: ") + e.what();
        } catch (const FormatException& e) {
            return std::string("format: ") + e.what();
        } catch (const HttpsExchangeError&) {
            return "exchange";
        }
        return "ok";
    }

    // A reply of exactly `bytes` bytes that is a JSON object.
    static TestResponse sized(int status, int bytes)
    {
        const std::string head = R"({"pad":")";
        // Worked example: for 65,537 bytes the pad is 65,537 − 8 − 2 = 65,527 x's, where 8 is the
        // head and 2 is the closing quote and brace. bytes must be at least 10.
        return testReply(status, QByteArray::fromStdString(head + std::string(std::size_t(bytes) - head.size() - 2, 'x') + "\"}"));
    }

    void answerEverything(TestResponse response)
    {
        // Every request, whatever its path, gets this one response. The lambda holds its own copy.
        api.setOverride([response](const TestRequest&) { return std::optional(response); });
    }

    MakerApiStandIn api;
    QObject owner;
    std::string token = "token-1-secret";
};

} // namespace

TEST_F(BillingClientTest, ReadsBothProvidersPlans)
{
    const BillingCapabilities chain = awaitFuture(client<KelnChainBilling>().capabilities(&owner));
    ASSERT_TRUE(chain.enabled);
    // Labels use a comma as the decimal separator, and a chain price keeps all six minor digits.
    EXPECT_EQ(chain.plans.at(1).priceLabel(), "0,000002 USDT");
    const PlategaCapabilities card = awaitFuture(client<PlategaBilling>().capabilities(&owner));
    ASSERT_TRUE(card.enabled);
    EXPECT_EQ(card.plans.at(0).priceLabel(), "5,00 ₽");
    EXPECT_EQ(card.plans.at(1).priceLabel(), "150 ₽");
    // Capability requests ask for JSON and carry neither an authorization header nor a body.
    for (const TestRequest& request : api.server().requests()) {
        EXPECT_EQ(request.headers.at("accept"), "application/json");
        EXPECT_EQ(request.headers.count("authorization"), 0u);
        EXPECT_TRUE(request.body.isEmpty());
    }
}

TEST_F(BillingClientTest, SendsTheTokenAndOnlyTheChainOrderCarriesTheKey)
{
    answerEverything(testReply(200, R"({"id":"card-order-1","status":"paid"})"));
    // A 43-character key lies inside the 16 to 128 characters the chain client accepts.
    const std::string key(43, 'k');
    EXPECT_EQ(outcome(client<KelnChainBilling>().createOrder(key, "chain-1m", token, &owner)), "ok");
    EXPECT_EQ(outcome(client<PlategaBilling>().createOrder("card-1m", token, &owner)), "ok");
    const auto& requests = api.server().requests();
    // Exactly one request reaches the server per createOrder call.
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].path, "/api/vpn/billing/orders");
    EXPECT_EQ(requests[0].headers.at("idempotency-key"), QByteArray::fromStdString(key));
    EXPECT_EQ(requests[1].path, "/api/vpn/billing/platega/orders");
    EXPECT_EQ(requests[1].headers.count("idempotency-key"), 0u);
    for (const TestRequest& request : requests) {
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.headers.at("authorization"), "Bearer " + QByteArray::fromStdString(token));
        EXPECT_EQ(request.headers.at("content-type"), "application/json; charset=utf-8");
        // The body holds only the plan ID. The token travels only in the header.
        EXPECT_EQ(Json::parse(request.body.toStdString()), (Json{{"planId", request.path.contains("platega") ? "card-1m" : "chain-1m"}}));
    }
}

TEST_F(BillingClientTest, MalformedKeysAndIdsAreRefusedBeforeAnyRequest)
{
    // Format checks run before any network use, which the empty request list at the end confirms.
    EXPECT_EQ(outcome(client<KelnChainBilling>().createOrder(std::string(15, 'k'), "chain-1m", token, &owner)),
              "format: Invalid idempotency key");
    EXPECT_EQ(outcome(client<KelnChainBilling>().order("a/b", token, &owner)), "format: Invalid order ID");
    EXPECT_EQ(outcome(client<PlategaBilling>().order("short", token, &owner)), "format: Invalid order ID");
    EXPECT_TRUE(api.server().requests().empty());
}

TEST_F(BillingClientTest, RefusalsShowTheServiceTextOrTheProvidersError)
{
    const struct {
        TestResponse reply;
        const char* chain;
        const char* card;
    } cases[] = {
        // The chain client judges a refusal by its status before any body.
        {sized(503, 200'000), "shown: Сервис оплаты недоступен", "format: Billing response too large"},
        {testReply(402, R"({"error":"Недостаточно средств <b>"})"), "shown: Сервис оплаты недоступен",
         "shown: Недостаточно средств <b>"},
        {testReply(500, R"({"error":5})"), "shown: Сервис оплаты недоступен", "shown: Сервис оплаты недоступен"},
        {testReply(500, "<html>"), "shown: Сервис оплаты недоступен", "format: billing reply is not a JSON object"},
        {testReply(200, "[1]"), "format: billing reply is not a JSON object",
         "format: billing reply is not a JSON object"},
        {sized(200, 65'537), "format: Billing response too large", "format: Billing response too large"},
    };
    // For each reply, both clients are checked. Example: the 200,000-byte 503 is refused by its
    // status in the chain client, while the card client reads the body first and hits the size
    // cap. A string error in a refusal is shown verbatim, markup included, while a non-string
    // error falls back to the generic text.
    for (const auto& c : cases) {
        answerEverything(c.reply);
        EXPECT_EQ(outcome(client<KelnChainBilling>().capabilities(&owner)), c.chain) << c.reply.status;
        EXPECT_EQ(outcome(client<PlategaBilling>().capabilities(&owner)), c.card) << c.reply.status;
    }
}

TEST_F(BillingClientTest, ReadsAReplyOfExactlyTheCap)
{
    // The cap is inclusive: 65,536 bytes are read in full, while the 65,537-byte reply above was
    // refused as too large.
    answerEverything(sized(200, 65'536));
    // Read in full; only its shape is wrong.
    EXPECT_EQ(outcome(client<KelnChainBilling>().capabilities(&owner)), "format: Unsupported billing protocol");
    EXPECT_EQ(outcome(client<PlategaBilling>().capabilities(&owner)), "format: Unsupported billing protocol");
}

TEST_F(BillingClientTest, AReplyPastTheOverallLimitFails)
{
    TestResponse held = testReply(200, "{}");
    held.held = true;
    answerEverything(held);
    BillingEndpoint endpoint = client<PlategaBilling>().endpoint();
    endpoint.limits.head = endpoint.limits.overall = 300ms;
    EXPECT_EQ(outcome(PlategaBilling(endpoint).capabilities(&owner)), "exchange");
    api.server().release();
}
