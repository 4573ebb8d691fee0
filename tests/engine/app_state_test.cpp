// The application state over the real engine, service and stores:
// sessions in the history, and the subscription operations against a local
// provider that counts its requests.
#include "engine_fixture.hpp"

#include "await_future.hpp"
#include "event_wait.hpp"
#include "maker_api_stand_in.hpp"
#include "core/app_paths.hpp"
#include "core/file_system_error.hpp"
#include "core/settings_store.hpp"
#include "profiles/config_parse_exception.hpp"
#include "state/account_state.hpp"
#include "state/app_state.hpp"
#include "stores/config_store.hpp"
#include "stores/session_log.hpp"
#include "stores/subscription_store.hpp"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QUrl>
#include <QUrlQuery>

#include <csignal>
#include <deque>
#include <map>

using namespace keln;
using namespace keln::testing;
using namespace std::chrono_literals;

namespace {

// Wraps the engine parts and shortens publicIpPause to 10 ms, so the public-address lookup does
// not hold up the tests.
AppState::Parts appParts(VpnEngine::Parts engine)
{
    AppState::Parts parts;
    parts.engine = std::move(engine);
    parts.timing.publicIpPause = 10ms;
    return parts;
}

// Runs work and returns the message of a ConfigParseException it throws. If nothing is thrown, it
// returns "<no failure>", which makes an EXPECT_EQ show that case plainly. Other exception types
// propagate to the test.
std::string failureOf(const std::function<void()>& work)
{
    try {
        work();
    } catch (const ConfigParseException& error) {
        return error.message();
    }
    return "<no failure>";
}

// The list the local provider serves by default: two vless links named DE-1 and NL-1.
const QByteArray providerList = "vless://5c1e0a52-4d35-4f0e-9d1a-0c6b1f3c8a11@de.example.net:443?security=tls&type=ws"
                                "#DE-1\n"
                                "vless://5c1e0a52-4d35-4f0e-9d1a-0c6b1f3c8a11@nl.example.net:443?security=tls&type=ws"
                                "#NL-1\n";

} // namespace

class AppStateWithService : public EngineWithService {
protected:
    void SetUp() override
    {
        // One WireGuard profile, "Home server", is stored before the state exists, so initialize
        // finds exactly one location.
        ConfigStore::save(TunnelProfile::parse(wireguardProfile, std::string_view("Home server")));
        state = std::make_unique<AppState>(appParts(parts()));
        awaitFuture(state->initialize());
        ASSERT_EQ(state->locations().size(), 1u);
    }
    void TearDown() override
    {
        // A test that fails while connected would otherwise leave the tunnel up for the next test.
        if (state && state->status() != VpnStatus::disconnected)
            awaitFuture(state->disconnect());
    }

    std::unique_ptr<AppState> state;
};

// The session must run past 5 s, as the waitUntil demands, before the disconnect. The record then
// carries the profile name as serverId, a duration of at least 5 and interrupted false, and
// exactly one line reaches SessionLog.
TEST_F(AppStateWithService, ASessionLongerThanFourSecondsLandsInTheHistory)
{
    awaitFuture(state->connect(state->locations().front()));
    ASSERT_EQ(state->status(), VpnStatus::connected) << state->lastErrorText().toStdString();
    ASSERT_TRUE(waitUntil([&] { return state->sessionDuration() > 5s; }, 10000));
    awaitFuture(state->disconnect());

    // The record can appear after the disconnect future has finished, hence the wait of up to 5000
    // ms.
    ASSERT_TRUE(waitUntil([&] { return !state->sessions().isEmpty(); }, 5000));
    const auto record = state->sessions().front();
    EXPECT_EQ(record.serverId, "Home server");
    EXPECT_GE(record.duration, 5);
    EXPECT_FALSE(record.interrupted);
    EXPECT_EQ(SessionLog::load().size(), 1);
}

TEST_F(AppStateWithService, ATunnelThatDropsByItselfIsRecordedAsInterrupted)
{
    behaviour.set(R"({"pidFile": ")" + behaviour.pidFile().toUtf8() + R"("})");
    awaitFuture(state->connect(state->locations().front()));
    ASSERT_EQ(state->status(), VpnStatus::connected) << state->lastErrorText().toStdString();
    ASSERT_TRUE(waitUntil([&] { return state->sessionDuration() > 5s; }, 10000));
    // The pid file is read, and its process is killed with SIGKILL, so the tunnel drops without a
    // DISCONNECT request.
    QFile pid(behaviour.pidFile());
    ASSERT_TRUE(pid.open(QIODevice::ReadOnly));

    ::kill(pid.readAll().trimmed().toInt(), SIGKILL);

    // The state notices the drop by itself: status returns to disconnected, and the session is
    // recorded as interrupted with its full duration.
    ASSERT_TRUE(waitUntil([&] { return !state->sessions().isEmpty(); }));
    EXPECT_EQ(state->status(), VpnStatus::disconnected);
    EXPECT_TRUE(state->sessions().front().interrupted);
    EXPECT_GE(state->sessions().front().duration, 5);
    EXPECT_EQ(SessionLog::load().size(), 1);
}

// A connect followed at once by a disconnect is too short to record. Not even the session log file
// is created.
TEST_F(AppStateWithService, AShortSessionIsNotRecorded)
{
    awaitFuture(state->connect(state->locations().front()));
    ASSERT_EQ(state->status(), VpnStatus::connected);
    awaitFuture(state->disconnect());

    EXPECT_EQ(state->status(), VpnStatus::disconnected);
    EXPECT_FALSE(QFile::exists(AppPaths::data(SessionLog::fileName)));
    EXPECT_TRUE(state->sessions().isEmpty());
}

TEST_F(AppStateWithService, TheSettingsWhitelistAndTheKillSwitchSentAtStart)
{
    // autoConnect is accepted. killSwitch and routingMode are refused without emitting changed, so
    // notifications stays 0 and killSwitch stays false.
    state->setBoolSetting("autoConnect", true);
    int notifications = 0;
    QObject::connect(state.get(), &AppState::changed, [&] { ++notifications; });
    state->setBoolSetting("killSwitch", true);
    state->setBoolSetting("routingMode", true);
    EXPECT_EQ(notifications, 0);
    EXPECT_TRUE(state->autoConnect());
    EXPECT_FALSE(state->killSwitch());
    // Sent without waiting at the end of start-up.
    ASSERT_TRUE(waitUntil([&] { return !requests->startingWith({"KILLSWITCH"}).empty(); }));
    // Exactly one KILLSWITCH request, "off", is sent, and it raises no kill-switch error.
    EXPECT_EQ(requests->startingWith({"KILLSWITCH"}), std::vector<std::string>{"KILLSWITCH off\n"});
    EXPECT_FALSE(state->killSwitchError().has_value());
}

TEST_F(AppStateWithService, NewRoutingIsStoredAndTakesEffectThroughAReconnectOnlyWhenConnected)
{
    // While disconnected, setRouting only stores the routing, so no CONNECT is sent.
    RoutingOptions everything = state->engine().routing();
    everything.mode = RoutingMode::everything;
    awaitFuture(state->setRouting(everything));
    EXPECT_TRUE(requests->startingWith({"CONNECT"}).empty());
    // The settings are written in the background.
    EXPECT_TRUE(waitUntil([] { return SettingsStore::load()->getString("routingMode") == "everything"; }));

    // While connected, a routing change reconnects. Status must be connected again afterwards, and
    // blockAds reaches the settings.
    awaitFuture(state->connect(state->locations().front()));
    ASSERT_EQ(state->status(), VpnStatus::connected) << state->lastErrorText().toStdString();
    RoutingOptions adsBlocked = everything;
    adsBlocked.blockAds = true;
    awaitFuture(state->setRouting(adsBlocked));

    ASSERT_EQ(state->status(), VpnStatus::connected) << state->lastErrorText().toStdString();
    EXPECT_TRUE(waitUntil([] { return SettingsStore::load()->getBool("blockAds", false); }));
    // The second connect carries the new options (IPv6 as the engine found it).
    everything.ipv6 = adsBlocked.ipv6 = state->engine().routing().ipv6;
    // The CONNECT lines are compared in order: the first with the everything routing, the second
    // with ads blocked, both with TlsFragment::off.
    const auto profile = state->locations().front().profile;
    EXPECT_EQ(requests->startingWith({"CONNECT"}), (std::vector{connectLine(profile, everything, TlsFragment::off),
                                                                connectLine(profile, adsBlocked, TlsFragment::off)}));
}

TEST_F(AppStateWithService, TheCatalogueMovingToANewAddressKeepsItsLiveTunnel)
{
    // The profile points at a local listening port with security=none and type=tcp, and it carries
    // keln-id=de-1.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const QByteArray list = "vless://5c1e0a52-4d35-4f0e-9d1a-0c6b1f3c8a11@127.0.0.1:"
                          + QByteArray::number(server.serverPort()) + "?security=none&type=tcp&keln-id=de-1#DE-1\n";
    HttpsTestServer catalogue(test_environment::certificates().serverCertificateFile(),
                              test_environment::certificates().serverKeyFile(),
                              [list](const TestRequest&) { return TestResponse{200, {}, list}; });
    // setKelnAccount fetches the catalogue from /a and adds its profiles as locations marked
    // managedByKeln.
    awaitFuture(state->setKelnAccount(catalogue.url("/a"), QStringLiteral("42")));
    const auto locations = state->locations();
    const auto managed = std::find_if(locations.begin(), locations.end(), [](const auto& each) {
        return each.managedByKeln;
    });
    ASSERT_NE(managed, locations.end());
    awaitFuture(state->connect(*managed));
    ASSERT_EQ(state->status(), VpnStatus::connected) << state->lastErrorText().toStdString();
    // The count of DISCONNECT requests before the move; the move must not add to it.
    const auto stops = requests->startingWith({"DISCONNECT"}).size();

    // Moving to /b fetches again, making two requests in all. The tunnel stays up on the same
    // profile name, and the single subscription keeps its profile id under the new URL.
    awaitFuture(state->setKelnAccount(catalogue.url("/b"), QStringLiteral("42")));

    EXPECT_EQ(catalogue.requests().size(), 2);
    EXPECT_EQ(state->status(), VpnStatus::connected);
    EXPECT_EQ(requests->startingWith({"DISCONNECT"}).size(), stops);
    EXPECT_EQ(state->engine().activeProfile()->name(), managed->profile.name());
    ASSERT_EQ(state->subscriptions().size(), 1u);
    EXPECT_EQ(state->subscriptions().front().url, catalogue.url("/b").toStdString());
    EXPECT_EQ(state->subscriptions().front().profileIds, std::vector{managed->profile.name()});
}

// ------------------------------------------------------------ power button

// Two locations, and health probes held unanswered until a test lets them
// through: an attempt waits in its health check as long as the test needs.
class ThePowerButton : public EngineWithService {
protected:
    // Two profiles, Alpha and Beta, give exactly two locations.
    void SetUp() override
    {
        ConfigStore::save(TunnelProfile::parse(wireguardProfile, std::string_view("Alpha")));
        ConfigStore::save(TunnelProfile::parse(wireguardProfile, std::string_view("Beta")));
        state = std::make_unique<AppState>(appParts(parts()));
        awaitFuture(state->initialize());
        ASSERT_EQ(state->locations().size(), 2u);
        // Records "status selected" on each change, and only when it differs from the last entry,
        // so repeated notifications add nothing.
        QObject::connect(state.get(), &AppState::changed, [this] {
            const QString selected = state->selected() ? QString::fromStdString(state->selected()->profile.name())
                                                       : QString();
            const QString step = state->statusName() + QLatin1Char(' ') + selected;
            if (published.isEmpty() || published.back() != step)
                published.append(step);
        });
        // Probes are held only after initialize, so start-up is not blocked.
        heldProbes->store(true);
    }
    void TearDown() override
    {
        // Probes are released first, so an attempt still waiting in its health check can finish
        // before the disconnect.
        heldProbes->store(false);
        if (state && state->status() != VpnStatus::disconnected)
            awaitFuture(state->disconnect());
    }
    // Dereferences the find_if result, so the name must belong to one of the two locations.
    const VpnLocation& location(const char* name) const
    {
        const auto& all = state->locations();
        return *std::find_if(all.begin(), all.end(), [&](const auto& each) { return each.profile.name() == name; });
    }
    // Published from the given one on.
    QStringList publishedFrom(const QString& step) const { return published.mid(published.indexOf(step)); }

    std::unique_ptr<AppState> state;
    // Each change of status or selection as "status selected".
    QStringList published;
};

// Alpha is selected at start. A tap during the health check turns connecting into disconnecting,
// and a third tap during disconnecting returns a future that is already finished.
TEST_F(ThePowerButton, ATapWhileConnectingCancelsAndATapWhileDisconnectingDoesNothing)
{
    ASSERT_EQ(state->selected()->profile.name(), "Alpha");
    auto connecting = state->toggleConnection();
    ASSERT_TRUE(waitUntil([&] { return healthProbes() > 0; }));
    ASSERT_EQ(state->status(), VpnStatus::connecting);

    auto stopping = state->toggleConnection();
    ASSERT_EQ(state->status(), VpnStatus::disconnecting);
    auto ignored = state->toggleConnection();
    EXPECT_TRUE(ignored.isFinished());
    awaitFuture(stopping);
    awaitFuture(connecting);

    EXPECT_EQ(state->status(), VpnStatus::disconnected);
    // After the cancel only disconnecting and disconnected were published. One CONNECT was sent,
    // and no error, session or session start remains.
    EXPECT_EQ(publishedFrom("disconnecting Alpha"), (QStringList{"disconnecting Alpha", "disconnected Alpha"}));
    EXPECT_EQ(requests->startingWith({"CONNECT"}).size(), 1u);
    EXPECT_TRUE(state->lastErrorText().isEmpty());
    EXPECT_TRUE(state->sessions().isEmpty());
    EXPECT_FALSE(state->sessionStart().has_value());
}

// Alpha's connect waits in its health check.
TEST_F(ThePowerButton, AConnectOvertakenByANewerOnePublishesNothing)
{
    auto first = state->connect(location("Alpha"));
    ASSERT_TRUE(waitUntil([&] { return healthProbes() > 0; }));
    ASSERT_EQ(state->status(), VpnStatus::connecting);
    // The probes are released before Beta's connect, so both attempts can run to their end.
    heldProbes->store(false);

    auto second = state->connect(location("Beta"));
    awaitFuture(second);
    awaitFuture(first);

    // Beta ends connected and selected, and lastLocation becomes Beta. Alpha is missing from
    // everything published after "connecting Beta".
    ASSERT_EQ(state->status(), VpnStatus::connected) << state->lastErrorText().toStdString();
    EXPECT_EQ(state->engine().activeProfile()->name(), "Beta");
    EXPECT_EQ(state->selected()->profile.name(), "Beta");
    // Once the newer connect has begun, the older one shows up nowhere.
    EXPECT_FALSE(publishedFrom("connecting Beta").join(',').contains("Alpha"));
    EXPECT_TRUE(waitUntil([] { return SettingsStore::load()->getString("lastLocation") == "Beta"; }));
    // One CONNECT each: the overtaken attempt went no further down its ladder.
    const auto connects = requests->startingWith({"CONNECT"});
    ASSERT_EQ(connects.size(), 2u);
    EXPECT_EQ(connects.back(), connectLine(location("Beta").profile, state->engine().routing(), TlsFragment::off));
}

// A disconnect during Beta's health check ends the attempt. Only disconnecting and disconnected
// are published after it, with one CONNECT sent.
TEST_F(ThePowerButton, AConnectOvertakenByADisconnectPublishesNothing)
{
    auto connecting = state->connect(location("Beta"));
    ASSERT_TRUE(waitUntil([&] { return healthProbes() > 0; }));

    auto stopping = state->disconnect();
    awaitFuture(stopping);
    awaitFuture(connecting);

    EXPECT_EQ(state->status(), VpnStatus::disconnected);
    EXPECT_EQ(publishedFrom("disconnecting Beta"), (QStringList{"disconnecting Beta", "disconnected Beta"}));
    EXPECT_EQ(requests->startingWith({"CONNECT"}).size(), 1u);
    EXPECT_TRUE(state->lastErrorText().isEmpty());
    EXPECT_FALSE(state->sessionStart().has_value());
    // The cancelled connect never stored lastLocation.
    EXPECT_TRUE(SettingsStore::load()->getString("lastLocation").isEmpty());
}

// ------------------------------------------------------------ subscriptions

class Subscriptions : public ::testing::Test {
protected:
    Subscriptions()
    {
        // Points the service endpoint at a path in the temporary home that is never created. These
        // tests run the state without a service.
        qputenv("KELN_SERVICE_ENDPOINT", home.root().toUtf8() + "/no-service.sock");
        restart();
    }

    // The start-up lookup of the public address runs on a network thread of
    // its own; a test that ends first would leave it running past the end of
    // the program.
    ~Subscriptions() override { awaitPublicAddress(); }

    // Waits for the public address when a state exists, then runs pending deferred deletions. If
    // the lookup never ends, waitUntil returns false and the result is ignored.
    void awaitPublicAddress()
    {
        if (state)
            waitUntil([&] { return state->publicIp().has_value(); });
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A fresh state over the same files, as after a restart of the program.
    void restart()
    {
        // The lookup of the old state is awaited before it is destroyed, for the reason given at
        // the destructor.
        awaitPublicAddress();
        state.reset();
        AppState::Parts parts;
        // The public address is looked up at the provider's /ip, which answers 203.0.113.7.
        parts.engine.deployment.publicIpUrls = {provider.url("/ip").toStdString()};
        parts.timing.publicIpPause = 10ms;
        state = std::make_unique<AppState>(parts);
        awaitFuture(state->initialize());
    }

    // File name → content of every profile file.
    static std::map<QString, QByteArray> profileFiles()
    {
        // Keyed by file name in a std::map, so two snapshots compare regardless of directory order
        // and the names come out sorted.
        std::map<QString, QByteArray> files;
        for (const auto& info : QDir(ConfigStore::folder()).entryInfoList(QDir::Files)) {
            QFile file(info.filePath());
            file.open(QIODevice::ReadOnly);
            files[info.fileName()] = file.readAll();
        }
        return files;
    }
    static QByteArray recordFile()
    {
        QFile file(AppPaths::data(QString::fromLatin1(SubscriptionStore::fileName)));
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

    // Counts the requests whose path is exactly the given one.
    int requestsFor(const QByteArray& path) const
    {
        return int(std::count_if(provider.requests().begin(), provider.requests().end(),
                                 [&](const TestRequest& request) { return request.path == path; }));
    }

    TempDataHome home;
    // The provider answers /slow with the list and extra timing arguments (300ms, 64), for tests
    // that must act during a fetch. /broken answers 404, /ip answers the address, and any other
    // path gets providerList.
    HttpsTestServer provider{test_environment::certificates().serverCertificateFile(),
                             test_environment::certificates().serverKeyFile(), [](const TestRequest& request) {
                                 if (request.path == "/slow")
                                     return TestResponse{200, {}, providerList, 300ms, 64};
                                 if (request.path == "/broken")
                                     return TestResponse{404, {}, "gone"};
                                 if (request.path == "/ip")
                                     return TestResponse{200, {}, "203.0.113.7"};
                                 return TestResponse{200, {}, providerList};
                             }};
    std::unique_ptr<AppState> state;
};

// Two refreshes of one source started together share one fetch. Both futures see 2 profiles, the
// provider sees one /list request, and one subscription is stored.
TEST_F(Subscriptions, ADoubleRefreshFetchesOnce)
{
    const auto source = SubscriptionStore::source(provider.url("/list").toStdString(), "Provider");
    auto first = state->refreshSubscription(source);
    auto second = state->refreshSubscription(source);
    EXPECT_TRUE(state->refreshingSubscriptions());

    EXPECT_EQ(awaitFuture(first).profiles.size(), 2u);
    EXPECT_EQ(awaitFuture(second).profiles.size(), 2u);
    EXPECT_EQ(requestsFor("/list"), 1);
    EXPECT_FALSE(state->refreshingSubscriptions());
    ASSERT_EQ(state->subscriptions().size(), 1u);
    EXPECT_EQ(state->locations().size(), 2u);
    EXPECT_EQ(awaitFuture(SubscriptionStore::load()).size(), 1u);
}

// The first refresh stores two profile files and the record. Those files and the record are the
// snapshot to compare against later.
TEST_F(Subscriptions, ARefreshWhoseRecordCannotBeSavedPutsTheProfilesBack)
{
    awaitFuture(state->refreshSubscription(SubscriptionStore::source(provider.url("/list").toStdString(), "First")));
    const auto profilesBefore = profileFiles();
    const QByteArray recordBefore = recordFile();
    ASSERT_EQ(profilesBefore.size(), 2u);
    // The record's temporary file cannot be written: the save fails.
    const QString blocker = AppPaths::data(QStringLiteral("subscriptions.json.update"));
    // A directory in place of subscriptions.json.update makes the record's save fail.
    ASSERT_TRUE(QDir().mkpath(blocker));

    const auto second = SubscriptionStore::source(provider.url("/other").toStdString(), "Second");
    // The failed save throws FileSystemError, and the profile files and the record are byte for
    // byte as before.
    EXPECT_THROW(awaitFuture(state->refreshSubscription(second)), FileSystemError);

    EXPECT_EQ(profileFiles(), profilesBefore);
    EXPECT_EQ(recordFile(), recordBefore);
    ASSERT_EQ(state->subscriptions().size(), 1u);
    EXPECT_EQ(state->subscriptions().front().name, "First");
    EXPECT_EQ(state->locations().size(), 2u);

    // Once the disk takes it, the same refresh stores each profile once.
    ASSERT_TRUE(QDir(blocker).removeRecursively());
    // After the blocker is gone and the state restarted, the same refresh adds its two files.
    // There are four files, named "<source> · <profile>.vless".
    restart();
    awaitFuture(state->refreshSubscription(second));
    QStringList names;
    for (const auto& [file, content] : profileFiles())
        names << file;
    EXPECT_EQ(names, (QStringList{"First · DE-1.vless", "First · NL-1.vless", "Second · DE-1.vless",
                                  "Second · NL-1.vless"}));
    EXPECT_EQ(awaitFuture(SubscriptionStore::load()).size(), 2u);
}

// /slow is removed once its request has arrived.
TEST_F(Subscriptions, RemovingASourceWhileItIsFetchedKeepsItRemoved)
{
    const auto source = SubscriptionStore::source(provider.url("/slow").toStdString(), "Slow");
    auto refresh = state->refreshSubscription(source);
    ASSERT_TRUE(waitUntil([&] { return requestsFor("/slow") == 1; }));

    awaitFuture(state->removeSubscription(source));

    // The refresh then fails with "Подписка удалена.", and neither the record nor any profile
    // survives.
    EXPECT_EQ(failureOf([&] { awaitFuture(refresh); }), "Подписка удалена.");
    EXPECT_TRUE(state->subscriptions().empty());
    EXPECT_TRUE(awaitFuture(SubscriptionStore::load()).empty());
    EXPECT_TRUE(ConfigStore::load().empty());
}

TEST_F(Subscriptions, OneFailingSourceOfThreeIsSummarised)
{
    // path + 1 skips the '/', so the sources are named "a" and "b".
    for (const char* path : {"/a", "/b"})
        awaitFuture(state->importHubText(provider.url(path), QString::fromLatin1(path + 1)));
    // A source whose provider has gone away since, between the two.
    auto listed = state->subscriptions();
    // The broken source is written straight to the store between the two, and the restart loads
    // all three.
    listed.insert(listed.begin() + 1, SubscriptionStore::source(provider.url("/broken").toStdString(), "broken"));
    awaitFuture(SubscriptionStore::save(listed));
    restart();
    ASSERT_EQ(state->subscriptions().size(), 3u);

    // Refreshing all throws one summary sentence, and subscriptionErrorText counts one failed
    // source. /a and /b were still fetched a second time, and all 4 locations remain.
    EXPECT_EQ(failureOf([&] { awaitFuture(state->refreshSubscriptions()); }),
              "Не удалось обновить подписку. Прежние профили сохранены.");
    EXPECT_EQ(state->subscriptionErrorText(), "Не удалось обновить 1 подписку. Сохранён прежний список.");
    EXPECT_EQ(requestsFor("/a"), 2);
    EXPECT_EQ(requestsFor("/b"), 2);
    EXPECT_EQ(state->subscriptions().size(), 3u);
    EXPECT_EQ(state->locations().size(), 4u);
}

TEST_F(Subscriptions, AnAutomaticRunWithinHalfAnHourFetchesNothing)
{
    // The leading spaces before the URL still lead to exactly one fetch of /list.
    awaitFuture(state->importHubText("  " + provider.url("/list"), "Provider"));
    ASSERT_EQ(requestsFor("/list"), 1);

    // An automatic run right after the import fetches nothing and returns 0. A manual run fetches
    // and returns 2.
    EXPECT_EQ(awaitFuture(state->refreshSubscriptions(true)), 0);
    EXPECT_EQ(requestsFor("/list"), 1);
    EXPECT_EQ(awaitFuture(state->refreshSubscriptions(false)), 2);
    EXPECT_EQ(requestsFor("/list"), 2);
}

TEST_F(Subscriptions, AnAutomaticRunLeavesAFailedSourceAloneUntilItsRetryTime)
{
    awaitFuture(
        SubscriptionStore::save({SubscriptionStore::source(provider.url("/broken").toStdString(), "broken")}));
    restart();
    // The start-up run tries it once.
    ASSERT_TRUE(waitUntil([&] { return requestsFor("/broken") == 1 && !state->refreshingSubscriptions(); }));
    EXPECT_EQ(state->subscriptionErrorText(), "Не удалось обновить 1 подписку. Сохранён прежний список.");

    // An automatic run before the retry time skips the failed source and returns 0. A manual
    // refresh fetches it again and fails again.
    EXPECT_EQ(awaitFuture(state->refreshSubscriptions(true)), 0);
    EXPECT_EQ(requestsFor("/broken"), 1);
    // The user may always ask.
    EXPECT_EQ(failureOf([&] { awaitFuture(state->refreshSubscriptions()); }),
              "Не удалось обновить подписку. Прежние профили сохранены.");
    EXPECT_EQ(requestsFor("/broken"), 2);
}

TEST_F(Subscriptions, PastedLinksBecomeProfilesAndOneLinkTakesTheName)
{
    // One pasted link takes the given name with its spaces trimmed, so " Мой " becomes "Мой".
    const auto one = awaitFuture(state->importHubText(QString::fromUtf8(providerList.split('\n').front()), " Мой "));
    ASSERT_EQ(one.profiles.size(), 1u);
    EXPECT_EQ(one.profiles.front().name(), "Мой");
    // With several links, each keeps its own name and the given name is not used. The trojan line
    // is skipped, giving 1 + 2 = 3 locations.
    const auto both = awaitFuture(state->importHubText(QString::fromUtf8(providerList + "trojan://x@y:1\n"), "Ignored"));
    EXPECT_EQ(both.profiles.size(), 2u);
    EXPECT_EQ(both.skipped, 1u);
    EXPECT_EQ(state->locations().size(), 3u);
}

TEST_F(Subscriptions, TheCatalogueMovesToANewAddressInPlace)
{
    // The account's catalogue becomes the subscription "keln-account-42", with isKeln set and its
    // locations managedByKeln.
    awaitFuture(state->setKelnAccount(provider.url("/list"), QStringLiteral("42")));
    ASSERT_EQ(state->subscriptions().size(), 1u);
    const auto before = state->subscriptions().front();
    EXPECT_EQ(before.id, "keln-account-42");
    EXPECT_TRUE(before.isKeln);
    EXPECT_TRUE(state->locations().front().managedByKeln);

    // Same account, same address, refreshed minutes ago: nothing fetched.
    awaitFuture(state->setKelnAccount(provider.url("/list"), QStringLiteral("42")));
    EXPECT_EQ(requestsFor("/list"), 1);

    // A new address that fails leaves the catalogue as it was.
    EXPECT_ANY_THROW(awaitFuture(state->setKelnAccount(provider.url("/broken"), QStringLiteral("42"))));
    EXPECT_EQ(state->subscriptions().front().profileIds, before.profileIds);

    // A working new address keeps the same profile ids and two stored profiles, and only the URL
    // changes.
    awaitFuture(state->setKelnAccount(provider.url("/other"), QStringLiteral("42")));
    ASSERT_EQ(state->subscriptions().size(), 1u);
    EXPECT_EQ(state->subscriptions().front().profileIds, before.profileIds);
    EXPECT_EQ(state->subscriptions().front().url, provider.url("/other").toStdString());
    EXPECT_EQ(ConfigStore::load().size(), 2u);

    // Signed out: the catalogue and its profiles go.
    awaitFuture(state->setKelnAccount(std::nullopt, std::nullopt));
    EXPECT_TRUE(state->subscriptions().empty());
    EXPECT_TRUE(ConfigStore::load().empty());
}

TEST_F(Subscriptions, SigningOutWhileTheCatalogueIsAdoptedLeavesNoMakersServers)
{
    // The catalogue's reply waits until the user has signed out.
    MakerApiStandIn api;
    api.setOverride([](const TestRequest& request) -> std::optional<TestResponse> {
        if (!request.path.startsWith("/api/vpn/subscriptions/"))
            return std::nullopt;
        TestResponse held{200, {}, providerList};
        held.held = true;
        return held;
    });
    std::deque<QString> inbox;
    AccountState::Parts parts;
    parts.api.api = TrustedOrigin(api.origin());
    parts.site = TrustedOrigin(api.origin());
    // Pops the next link from the inbox, or returns nothing when the inbox is empty.
    parts.takeLink = [&]() -> std::optional<QString> {
        if (inbox.empty())
            return std::nullopt;
        QString link = inbox.front();
        inbox.pop_front();
        return link;
    };
    parts.openUrl = [&](const QString& url) {
        const QString flow = QUrlQuery(QUrl(url)).queryItemValue("flow");
        inbox.push_back("kelnvpn://auth?flow=" + flow + "&code=" + QString::fromStdString(api.approve(url)));
        return true;
    };
    parts.now = [] { return QDateTime::currentMSecsSinceEpoch(); };
    parts.hostName = [] { return QStringLiteral("desk"); };
    parts.timing.inboxPeriod = 5ms;
    // A one-hour refresh period keeps periodic refreshes out of the test.
    parts.timing.refreshPeriod = 1h;
    AccountState account(parts);
    account.bindCatalogue(state.get());
    bool adopted = false;
    // adopted records whether a Keln subscription ever appeared, so the test can tell that it was
    // adopted and then removed.
    QObject::connect(state.get(), &AppState::changed, [&] {
        for (const auto& each : state->subscriptions())
            adopted = adopted || each.isKeln;
    });

    awaitFuture(account.restore());
    awaitFuture(account.beginSignIn());
    const auto catalogueAsked = [&] {
        for (const auto& request : api.server().requests())
            if (request.path.startsWith("/api/vpn/subscriptions/"))
                return true;
        return false;
    };
    ASSERT_TRUE(waitUntil(catalogueAsked));
    auto signedOut = account.signOut();
    ASSERT_TRUE(waitUntil([&] { return account.stage() == AccountStage::signedOut; }));
    // The held reply is released after the stage is signedOut. The late catalogue must leave no
    // subscription, managed location or stored profile.
    api.server().release();
    awaitFuture(signedOut);

    EXPECT_TRUE(adopted);
    EXPECT_TRUE(state->subscriptions().empty());
    EXPECT_TRUE(std::none_of(state->locations().begin(), state->locations().end(),
                             [](const auto& each) { return each.managedByKeln; }));
    EXPECT_TRUE(ConfigStore::load().empty());
}

// The same state without a service: what the settings make of it at start.
using SettingsAtStart = Subscriptions;

TEST_F(SettingsAtStart, RoutingAndTheSelectedLocationComeFromTheSettings)
{
    ConfigStore::save(TunnelProfile::parse(wireguardProfile, std::string_view("First")));
    ConfigStore::save(TunnelProfile::parse(wireguardProfile, std::string_view("Second")));
    // Each case is a settings file and the routing mode, TLS fragment and selected location
    // expected after a restart.
    struct Case {
        QByteArray settings;
        RoutingMode mode;
        TlsFragment fragment;
        std::string selected;
    };
    // An empty file gives ruDirect, automatic and the first profile. fragmentTls alone gives
    // packet, and "tlsFragment": "record" takes precedence over it. An unknown mode falls back to
    // ruDirect, and an unknown lastLocation falls back to the first profile.
    const Case cases[] = {
        {R"({})", RoutingMode::ruDirect, TlsFragment::automatic, "First"},
        {R"({"fragmentTls": true, "lastLocation": "Second"})", RoutingMode::ruDirect, TlsFragment::packet, "Second"},
        {R"({"tlsFragment": "record", "fragmentTls": true, "routingMode": "everything"})", RoutingMode::everything,
         TlsFragment::record, "First"},
        {R"({"routingMode": "bogus", "lastLocation": "Gone"})", RoutingMode::ruDirect, TlsFragment::automatic,
         "First"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.settings.toStdString());
        // The settings file is overwritten before each restart, so no case inherits the previous
        // one's keys.
        QFile file(AppPaths::data(SettingsStore::fileName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(each.settings);
        file.close();

        restart();

        EXPECT_EQ(state->engine().routing().mode, each.mode);
        EXPECT_EQ(state->engine().routing().fragment, each.fragment);
        ASSERT_TRUE(state->selected().has_value());
        EXPECT_EQ(state->selected()->profile.name(), each.selected);
    }
}
