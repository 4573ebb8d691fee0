#pragma once
// A local HTTPS stand-in of the maker's API and site: the sign-in flow with
// PKCE checked (S256 of the verifier must equal the flow's challenge),
// one-time handoff codes, a sign-in page that approves at once and sends the
// browser back with the return link, tokens that logout invalidates (401 afterwards),
// the account status with a catalogue address that serves vless:// lines,
// both payment providers (scripted capabilities, orders whose status follows
// a script, KELN Chain orders bound to their idempotency key and body), and
// per-path overrides for held, failed or odd replies.
#include "https_test_server.hpp"

#include <nlohmann/json.hpp>

#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

class MakerApiStandIn {
public:
    // Returns a response to send instead of the stand-in's own, or nothing.
    using Override = std::function<std::optional<TestResponse>(const TestRequest&)>;

    MakerApiStandIn();

    std::string origin() const;
    quint16 port() const { return _server.port(); }
    HttpsTestServer& server() { return _server; }

    // What the user's approval in the browser does: a one-time code for the
    // flow named in the authorization address.
    std::string approve(const QString& authorizeUrl);
    // Every token, poll token, verifier and handoff code that passed, and the
    // catalogue key: none of them may be found anywhere on disk or in output.
    std::vector<std::string> secrets() const;
    // What the server does to a session it no longer accepts: 401 from now on.
    void expireSessions() { _tokens.clear(); }
    void setOverride(Override override) { _override = std::move(override); }
    // The catalogue's last segment (48 characters), a capability.
    static constexpr const char* catalogueKey = "CatalogueKey0123456789abcdefghijklmnopqrstuvwxyz";
    std::string catalogueUrl() const;
    bool tokenValid(const std::string& token) const { return _tokens.count(token) != 0; }
    nlohmann::json status = nlohmann::json::object(); // extra members merged into "/api/vpn/me"

    // The capabilities documents, sent as they are.
    nlohmann::json chainCapabilities;
    nlohmann::json cardCapabilities;
    // The statuses an order reports, one per reply about it (its creation
    // included); the last one repeats.
    std::vector<std::string> chainScript = {"pending"};
    std::vector<std::string> cardScript = {"pending"};
    static constexpr const char* chainCheckout = "https://chain.pay.test/checkout/";
    static constexpr const char* cardCheckout = "https://pay.platega.test/invoice/";
    // The idempotency keys of the chain orders created, in order.
    std::vector<std::string> chainKeys;
    int cardOrders = 0;

private:
    struct Flow {
        std::string challenge;
        std::string pollToken;
        std::string deviceId;
        std::string code;
        bool claimed = false;
    };

    struct Order {
        std::string id;
        std::string planId;
        std::vector<std::string> script;
        std::size_t replies = 0;
    };

    TestResponse handle(const TestRequest& request);
    std::optional<TestResponse> billing(const TestRequest& request, const nlohmann::json& body);
    static nlohmann::json orderReply(Order& order, const char* checkout);

    HttpsTestServer _server;
    Override _override;
    std::map<std::string, Flow> _flows;
    std::set<std::string> _tokens;
    std::vector<std::string> _secrets;
    std::map<std::string, Order> _chainOrders; // by idempotency key
    std::map<std::string, Order> _cardOrders;  // by id
    int _next = 0;
};
