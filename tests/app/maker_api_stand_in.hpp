#pragma once
// A local HTTPS stand-in of the maker's API and site: the sign-in flow with
// PKCE checked (S256 of the verifier must equal the flow's challenge),
// one-time handoff codes, a sign-in page that approves at once and sends the
// browser back with the return link, tokens that logout invalidates (401 afterwards),
// the account status with a catalogue address that serves vless:// lines,
// and per-path overrides for held, failed or odd replies.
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

private:
    struct Flow {
        std::string challenge;
        std::string pollToken;
        std::string deviceId;
        std::string code;
        bool claimed = false;
    };

    TestResponse handle(const TestRequest& request);

    HttpsTestServer _server;
    Override _override;
    std::map<std::string, Flow> _flows;
    std::set<std::string> _tokens;
    std::vector<std::string> _secrets;
    int _next = 0;
};
