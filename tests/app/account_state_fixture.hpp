#pragma once
// The account session against a local HTTPS stand-in of the maker's API and
// both payment providers, with a browser stand-in that approves the sign-in
// and posts the return link to an inbox (checkout pages are only recorded),
// a test clock and short timer periods.
#include "await_future.hpp"
#include "maker_api_stand_in.hpp"
#include "temp_data_home.hpp"
#include "test_environment.hpp"

#include <account/mobile_session.hpp>
#include <account/secure_values.hpp>
#include <state/account_state.hpp>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <deque>

namespace account_test {

using namespace keln;
using namespace keln::testing;
using namespace std::chrono_literals;
using Json = nlohmann::json;

// Records the catalogue changes in the order they arrive; each takes a turn
// of the event loop, like the real adoption.
class CatalogueRecorder : public KelnCatalogueReceiver {
public:
    QFuture<void> setKelnAccount(std::optional<QString> url, std::optional<QString> id) override
    {
        calls.push_back(url ? url->toStdString() + " " + id->toStdString() : "none");
        return QtFuture::makeReadyFuture();
    }
    std::vector<std::string> calls;
};

// Runs the event loop until `done` holds after a change of the state; false
// after `limit`.
inline bool waitUntil(const AccountState& state, const std::function<bool()>& done, std::chrono::milliseconds limit = 30s)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&state, &AccountState::changed, &loop, [&] {
        if (done())
            loop.quit();
    });
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    guard.start(limit);
    loop.exec();
    return done();
}

class AccountStateTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static QTemporaryDir config;
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    }

    AccountState::Parts parts()
    {
        AccountState::Parts p;
        p.api = MobileSession::Endpoint::fromDeployment();
        p.api.api = TrustedOrigin(api.origin());
        p.site = TrustedOrigin(api.origin());
        p.takeLink = [this]() -> std::optional<QString> {
            if (inbox.empty())
                return std::nullopt;
            QString link = inbox.front();
            inbox.pop_front();
            return link;
        };
        // The browser stand-in: the user approves, the browser starts the
        // program with the return link, which lands in the inbox.
        p.openUrl = [this](const QString& url) {
            opened.push_back(url);
            if (!browserOpens)
                return false;
            if (!browserApproves || !url.startsWith(QString::fromStdString(api.origin()) + "/signin"))
                return true;
            const std::string code = api.approve(url);
            const QString flow = QUrlQuery(QUrl(url)).queryItemValue("flow");
            inbox.push_back("kelnvpn://auth?flow=" + flow + "&code=" + QString::fromStdString(code));
            return true;
        };
        p.now = [this] { return now; };
        p.hostName = [this] { return hostName; };
        p.timing = timing;
        p.chainBilling = KelnChainBilling(billingEndpoint(KelnChainBilling::fromDeployment()));
        p.cardBilling = PlategaBilling(billingEndpoint(PlategaBilling::fromDeployment()));
        return p;
    }

    // The deployment's limits and checkout sites, the stand-in's API.
    template <typename Client>
    BillingEndpoint billingEndpoint(const Client& client)
    {
        BillingEndpoint endpoint = client.endpoint();
        endpoint.api = TrustedOrigin(api.origin());
        return endpoint;
    }

    std::unique_ptr<AccountState> makeState()
    {
        auto state = std::make_unique<AccountState>(parts());
        state->bindCatalogue(&catalogue);
        return state;
    }

    std::unique_ptr<AccountState> signedInState()
    {
        auto state = makeState();
        awaitFuture(state->restore());
        signIn(*state);
        return state;
    }

    // The sign-in ends after the refresh it starts, plans included.
    static void signIn(AccountState& state)
    {
        QEventLoop loop;
        bool ended = false;
        QObject::connect(&state, &AccountState::signInEnded, &loop, [&] {
            ended = true;
            loop.quit();
        });
        QTimer::singleShot(30s, &loop, &QEventLoop::quit);
        awaitFuture(state.beginSignIn());
        if (!ended)
            loop.exec();
        EXPECT_TRUE(state.signedIn() && state.statusKnown());
    }

    // Every file under the data folder and the key folder, for secrets.
    static QByteArray everything(const QString& root)
    {
        QByteArray all;
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            file.open(QIODevice::ReadOnly);
            all += file.readAll();
        }
        return all;
    }

    TempDataHome home;
    MakerApiStandIn api;
    CatalogueRecorder catalogue;
    std::deque<QString> inbox;
    std::vector<QString> opened;
    bool browserApproves = true;
    bool browserOpens = true;
    AccountState::Timing timing{1h, 5ms};
    qint64 now = QDateTime::currentMSecsSinceEpoch();
    QString hostName = "desk-1";
};

} // namespace account_test
