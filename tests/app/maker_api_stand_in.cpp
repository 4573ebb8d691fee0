/*
 * Serves the maker's API over the local HTTPS test server. Each request reaches handle, which lets
 * a set override answer first, then runs the sign-in flow (start, browser approval, claim), the
 * billing routes, the account routes and the catalogue. Poll tokens, verifiers, handoff codes and
 * issued tokens are collected in _secrets so tests can search output for leaks. One counter,
 * _next, numbers flows, codes, tokens and chain orders alike, so each generated value differs
 * within one instance. Tokens stay in _tokens until logout or expireSessions removes them; after
 * that, bearer checks return 401.
 */
#include "maker_api_stand_in.hpp"

#include "test_environment.hpp"

#include <keln/base64.hpp>

#include <algorithm>

#include <QCryptographicHash>
#include <QUrl>
#include <QUrlQuery>

using Json = nlohmann::json;

namespace {

// Wraps a JSON document as a response with the given status and a JSON content type; the body is
// the compact dump of the document.
TestResponse json(int status, const Json& body)
{
    TestResponse response;
    response.status = status;
    response.headers.append(qMakePair(QByteArray("content-type"), QByteArray("application/json")));
    response.body = QByteArray::fromStdString(body.dump());
    return response;
}

// PKCE S256: the SHA-256 of the verifier, base64url-encoded, with the padding cut at the first
// '='. A 32-byte digest encodes to 44 characters ending in one '=', so the result has 43. If no
// '=' is present, find returns npos and substr keeps the whole text.
std::string s256(const std::string& verifier)
{
    const QByteArray digest = QCryptographicHash::hash(QByteArray::fromStdString(verifier), QCryptographicHash::Sha256);
    std::string text = keln::base64::encode(digest.toStdString(), keln::base64::Alphabet::urlSafe);
    return text.substr(0, text.find('='));
}

// Returns the token after the 7-character "Bearer " prefix, or an empty string when the header is
// absent or uses another scheme. Issued tokens are never empty, so callers treat an empty result
// as invalid.
std::string bearer(const TestRequest& request)
{
    const auto found = request.headers.find("authorization");
    if (found == request.headers.end() || !found->second.startsWith("Bearer "))
        return {};
    return found->second.mid(7).toStdString();
}

} // namespace

MakerApiStandIn::MakerApiStandIn()
    : _server(test_environment::certificates().serverCertificateFile(),
              test_environment::certificates().serverKeyFile(), [this](const TestRequest& r) { return handle(r); })
{
    // Default capability documents. billing returns them verbatim, so a test can replace these
    // public members before the client asks.
    chainCapabilities = {{"version", 1}, {"provider", "keln-chain"}, {"enabled", true},
                         {"plans",
                          {{{"id", "chain-3m"}, {"months", 3}, {"amountMinor", 5}, {"currency", "USDT"}, {"decimals", 6}},
                           {{"id", "chain-1m"}, {"months", 1}, {"amountMinor", 2}, {"currency", "USDT"}, {"decimals", 6}}}}};
    cardCapabilities = {{"version", 1}, {"provider", "platega"}, {"enabled", true},
                        {"plans",
                         {{{"id", "card-1m"}, {"months", 1}, {"amountMinor", 500}, {"currency", "RUB"}, {"decimals", 2}},
                          {{"id", "card-3m"}, {"months", 3}, {"amountMinor", 150}, {"currency", "RUB"}, {"decimals", 0}}}}};
}

// Picks this reply's status from the script, clamping the index at the last entry, then counts the
// reply. With the script {"pending", "paid"}, the creation reply says pending and every later
// reply, including polls and idempotent replays, says paid. The checkout address is the provider's
// prefix followed by the order id.
Json MakerApiStandIn::orderReply(Order& order, const char* checkout)
{
    const std::string& status = order.script.at(std::min(order.replies, order.script.size() - 1));
    ++order.replies;
    return {{"id", order.id}, {"status", status}, {"checkoutUrl", checkout + order.id}};
}

// Handles paths under /api/vpn/billing/ and returns nothing for any other path, so handle keeps
// routing. The two capability documents are served before the token check and need no bearer;
// everything else under the prefix needs a live token.
std::optional<TestResponse> MakerApiStandIn::billing(const TestRequest& request, const Json& body)
{
    const std::string path = request.path.toStdString();
    if (path == "/api/vpn/billing/capabilities")
        return json(200, chainCapabilities);
    if (path == "/api/vpn/billing/platega/capabilities")
        return json(200, cardCapabilities);
    if (path.rfind("/api/vpn/billing/", 0) != 0)
        return std::nullopt;
    if (!tokenValid(bearer(request)))
        return json(401, {{"error", "unauthorized"}});
    // The body was parsed with exceptions off, so a missing or malformed body is not an object and
    // the plan id becomes empty.
    const std::string planId = body.is_object() ? body.value("planId", "") : "";
    if (request.method == "POST" && path == "/api/vpn/billing/orders") {
        // A chain order without an idempotency-key header is refused with 400 before anything is
        // recorded.
        const auto key = request.headers.find("idempotency-key");
        if (key == request.headers.end())
            return json(400, {{"error", "missing key"}});
        const std::string keyText = key->second.toStdString();
        // The key is recorded on every request that carries one, so a retry with the same key
        // appears twice in chainKeys.
        chainKeys.push_back(keyText);
        // The first request with a key creates an order numbered from the shared counter. A repeat
        // with the same plan returns that same order and advances its script; a repeat with
        // another plan is refused with 422.
        auto [order, created] = _chainOrders.try_emplace(keyText);
        if (created)
            order->second = {"chain-order-" + std::to_string(++_next), planId, chainScript, 0};
        else if (order->second.planId != planId)
            return json(422, {{"error", "key reused with another body"}});
        return json(201, orderReply(order->second, chainCheckout));
    }
    if (request.method == "POST" && path == "/api/vpn/billing/platega/orders") {
        // Card orders take no key: each POST makes a new order, numbered from the public
        // cardOrders counter.
        const std::string id = "card-order-" + std::to_string(++cardOrders);
        _cardOrders[id] = {id, planId, cardScript, 0};
        return json(201, orderReply(_cardOrders[id], cardCheckout));
    }
    const std::string chainPrefix = "/api/vpn/billing/orders/";
    const std::string cardPrefix = "/api/vpn/billing/platega/orders/";
    // Chain orders are stored by idempotency key, so a lookup by id scans all of them; an unknown
    // id falls through to the 404 below.
    if (path.rfind(chainPrefix, 0) == 0)
        for (auto& [key, order] : _chainOrders)
            if (order.id == path.substr(chainPrefix.size()))
                return json(200, orderReply(order, chainCheckout));
    if (path.rfind(cardPrefix, 0) == 0) {
        const auto order = _cardOrders.find(path.substr(cardPrefix.size()));
        if (order != _cardOrders.end())
            return json(200, orderReply(order->second, cardCheckout));
    }
    // Also reached by any other billing path or method, for example a GET on the orders
    // collection.
    return json(404, {{"error", "Заказ не найден"}});
}

std::string MakerApiStandIn::origin() const
{
    return "https://127.0.0.1:" + std::to_string(_server.port());
}

std::string MakerApiStandIn::catalogueUrl() const
{
    return origin() + "/api/vpn/subscriptions/" + catalogueKey;
}

// Throws std::out_of_range from at() when the flow query value names no started flow. Each call
// issues a fresh code and replaces any earlier code of that flow, so only the latest code can be
// claimed.
std::string MakerApiStandIn::approve(const QString& authorizeUrl)
{
    const std::string flowId = QUrlQuery(QUrl(authorizeUrl)).queryItemValue("flow").toStdString();
    auto& flow = _flows.at(flowId);
    flow.code = "code" + std::to_string(++_next) + std::string(40, 'x');
    _secrets.push_back(flow.code);
    return flow.code;
}

std::vector<std::string> MakerApiStandIn::secrets() const
{
    // Returns a copy of the collected secrets with the catalogue key appended, since that constant
    // never passes through _secrets.
    std::vector<std::string> all = _secrets;
    all.push_back(catalogueKey);
    return all;
}

TestResponse MakerApiStandIn::handle(const TestRequest& request)
{
    // A set override sees the raw request first; when it returns a response, no other route runs
    // and no state changes.
    if (_override)
        if (auto response = _override(request))
            return *response;
    // Parsed without exceptions: invalid JSON gives a discarded value instead of throwing.
    const Json body = Json::parse(request.body.toStdString(), nullptr, false);
    const std::string path = request.path.toStdString();
    if (request.method == "POST" && path == "/api/mobile/auth/start") {
        // The flow id and its poll token share one counter value, for example flow5 with
        // poll5-secret.
        const std::string flowId = "flow" + std::to_string(++_next);
        _flows[flowId] = {body.value("challenge", ""), "poll" + std::to_string(_next) + "-secret",
                          body.value("deviceId", ""), {}};
        _secrets.push_back(_flows[flowId].pollToken);
        return json(200, {{"authorizeUrl", origin() + "/signin?flow=" + flowId},
                          {"flowId", flowId},
                          {"pollToken", _flows[flowId].pollToken}});
    }
    // Stands in for the browser page: it approves the flow at once and redirects to the app's
    // return link, carrying the flow and the new one-time code.
    if (request.method == "GET" && path.starts_with("/signin?")) {
        const QString authorizeUrl = QString::fromStdString(origin()) + request.path;
        const std::string code = approve(authorizeUrl);
        TestResponse response;
        response.status = 302;
        const QString flow = QUrlQuery(QUrl(authorizeUrl)).queryItemValue("flow");
        response.headers.append(
            qMakePair(QByteArray("location"), ("kelnvpn://auth?flow=" + flow + "&code=").toUtf8() + code.c_str()));
        return response;
    }
    if (request.method == "POST" && path == "/api/mobile/auth/claim") {
        // The verifier is recorded before validation, so even a rejected claim's verifier counts
        // as a secret.
        if (const std::string verifier = body.value("verifier", ""); !verifier.empty())
            _secrets.push_back(verifier);
        const auto found = _flows.find(body.value("flowId", ""));
        // Every reason for refusal gives the same 400: an unknown flow, one already claimed, one
        // not yet approved, a wrong handoff code, a wrong poll token, or a verifier whose S256
        // differs from the challenge.
        if (found == _flows.end() || found->second.claimed || found->second.code.empty()
            || body.value("handoff", "") != found->second.code || body.value("pollToken", "") != found->second.pollToken
            || s256(body.value("verifier", "")) != found->second.challenge)
            return json(400, {{"error", "Вход не подтверждён"}});
        // Marking the flow claimed makes the handoff code single-use: a second claim with the same
        // values fails.
        found->second.claimed = true;
        const std::string token = "token-" + std::to_string(++_next) + "-secret";
        _tokens.insert(token);
        _secrets.push_back(token);
        return json(200, {{"token", token}, {"account", {{"userId", "u42"}, {"name", "Анна"}, {"kelnId", "K-42"}}}});
    }
    if (auto response = billing(request, body))
        return *response;
    if (path == "/api/vpn/me" || path == "/api/vpn/logout" || path == "/api/vpn/devices/revoke") {
        const std::string token = bearer(request);
        if (!tokenValid(token))
            return json(401, {{"error", "unauthorized"}});
        if (path == "/api/vpn/logout") {
            // Removing the token makes every later bearer check for it fail with 401.
            _tokens.erase(token);
            return json(200, Json::object());
        }
        if (path == "/api/vpn/devices/revoke")
            return json(200, {{"pending", body.value("id", "") == "d2"}});
        Json reply = {{"account", {{"userId", "u42"}, {"name", "Анна"}, {"kelnId", "K-42"}}},
                      {"subscription",
                       {{"active", true}, {"daysLeft", 23}, {"deviceLimit", 3}, {"balanceUnits", "1500"}}},
                      {"devices",
                       {{{"id", "d1"}, {"name", "Windows · this"}, {"current", true}},
                        {{"id", "d2"}, {"name", "Phone"}, {"current", false}}}},
                      {"subscriptionUrl", catalogueUrl()}};
        // Merges the test's status object at the top level, replacing same-named members such as
        // subscription as a whole.
        reply.update(status);
        return json(200, reply);
    }
    // The catalogue address is its own capability: it is served without a bearer token.
    if (path == std::string("/api/vpn/subscriptions/") + catalogueKey) {
        TestResponse response;
        response.body = "vless://5c1e0a52-4d35-4f0e-9d1a-0c6b1f3c8a11@de.example.net:443?security=tls&type=ws#DE-KELN\n";
        return response;
    }
    return json(404, {{"error", "not found"}});
}
