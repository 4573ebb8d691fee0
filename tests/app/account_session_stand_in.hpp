#pragma once
// What an account session reaches outside itself, for tests: the maker's
// API stand-in with both payment providers' plans and orders, a browser
// stand-in that approves the sign-in and posts the return link to an inbox,
// a test clock and short timer periods.
#include "maker_api_stand_in.hpp"

#include <payments/keln_chain_billing.hpp>
#include <payments/platega_billing.hpp>
#include <state/account_state.hpp>

#include <QDateTime>
#include <QUrl>
#include <QUrlQuery>

#include <chrono>
#include <deque>
#include <vector>

class AccountSessionStandIn {
public:
    AccountSessionStandIn()
    {
        api.setOverride([this](const TestRequest& request) -> std::optional<TestResponse> {
            if (override)
                if (auto response = override(request))
                    return response;
            return billing(request);
        });
    }

    keln::AccountState::Parts parts()
    {
        using namespace std::chrono_literals;
        keln::AccountState::Parts p;
        p.api = keln::MobileSession::Endpoint::fromDeployment();
        p.api.api = keln::TrustedOrigin(api.origin());
        p.site = keln::TrustedOrigin(api.origin());
        keln::BillingEndpoint chain = keln::BillingEndpoint::fromDeployment(15s, api.origin());
        chain.api = keln::TrustedOrigin(api.origin());
        p.chainBilling = keln::KelnChainBilling(chain);
        keln::BillingEndpoint card = keln::BillingEndpoint::fromDeployment(20s, api.origin());
        card.api = keln::TrustedOrigin(api.origin());
        p.cardBilling = keln::PlategaBilling(card);
        p.takeLink = [this]() -> std::optional<QString> {
            if (inbox.empty())
                return std::nullopt;
            QString link = inbox.front();
            inbox.pop_front();
            return link;
        };
        p.openUrl = [this](const QString& url) {
            opened.push_back(url);
            if (!browserApproves || !url.startsWith(QString::fromStdString(api.origin() + "/signin")))
                return browserOpens;
            const std::string code = api.approve(url);
            const QString flow = QUrlQuery(QUrl(url)).queryItemValue("flow");
            inbox.push_back("kelnvpn://auth?flow=" + flow + "&code=" + QString::fromStdString(code));
            return true;
        };
        p.now = [this] { return now; };
        p.hostName = [] { return QStringLiteral("desk-1"); };
        p.timing.inboxPeriod = 5ms;
        p.timing.refreshPeriod = 1h;
        return p;
    }

    MakerApiStandIn api;
    // Asked first for every request; nothing lets the stand-in answer.
    MakerApiStandIn::Override override;
    std::deque<QString> inbox;
    // Every address the browser was asked to open.
    std::vector<QString> opened;
    // The user approves sign-ins in the browser.
    bool browserApproves = true;
    // Whether the browser starts for other addresses.
    bool browserOpens = true;
    qint64 now = QDateTime::currentMSecsSinceEpoch();

    // The providers' offers; the chain's monthly plan is not its first.
    nlohmann::json chainCapabilities = {
        {"version", 1}, {"provider", "keln-chain"}, {"enabled", true},
        {"plans", {{{"id", "chain-3"}, {"months", 3}, {"amountMinor", 5500000}, {"currency", "USDT"}, {"decimals", 6}},
                   {{"id", "chain-1"}, {"months", 1}, {"amountMinor", 2000000}, {"currency", "USDT"}, {"decimals", 6}}}}};
    nlohmann::json cardCapabilities = {
        {"version", 1}, {"provider", "platega"}, {"enabled", true},
        {"plans", {{{"id", "card-1"}, {"months", 1}, {"amountMinor", 30000}, {"currency", "RUB"}, {"decimals", 2}},
                   {{"id", "card-3"}, {"months", 3}, {"amountMinor", 80000}, {"currency", "RUB"}, {"decimals", 2}}}}};

private:
    // Both providers' plans; every order stays pending.
    std::optional<TestResponse> billing(const TestRequest& request) const
    {
        const std::string path = request.path.toStdString();
        const auto reply = [](const nlohmann::json& body) {
            return testReply(200, QByteArray::fromStdString(body.dump()));
        };
        const auto pending = [&](const std::string& id) {
            return reply({{"id", id}, {"status", "pending"}, {"checkoutUrl", api.origin() + "/checkout/" + id}});
        };
        if (path == "/api/vpn/billing/capabilities")
            return reply(chainCapabilities);
        if (path == "/api/vpn/billing/platega/capabilities")
            return reply(cardCapabilities);
        if (path == "/api/vpn/billing/orders" || path == "/api/vpn/billing/orders/chain-order")
            return pending("chain-order");
        if (path == "/api/vpn/billing/platega/orders" || path == "/api/vpn/billing/platega/orders/card-order")
            return pending("card-order");
        return std::nullopt;
    }
};
