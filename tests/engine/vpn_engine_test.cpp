// The engine against the real service with stand-in engines and a local
// health server.
#include "engine_fixture.hpp"

#include "await_future.hpp"
#include "core/app_paths.hpp"
#include "documents/runtime_paths.hpp"
#include "engine/file_proxy_settings.hpp"
#include "engine/network_probe.hpp"
#include "engine/proxy_guard.hpp"
#include "loopback_listener.hpp"
#include "profiles/tunnel_profile.hpp"

#include <QFile>
#include <QTcpServer>

#include <csignal>

using namespace keln;
using namespace keln::testing;
using namespace std::chrono_literals;

namespace {

std::string fileText(const std::filesystem::path& path)
{
    QFile file(QString::fromStdString(path.string()));
    // An unopened QFile reads as empty, so a missing file compares as an empty string.
    file.open(QIODevice::ReadOnly);
    return file.readAll().toStdString();
}

} // namespace

TEST_F(EngineWithService, AProfileConnectsShowsItsCountersAndDisconnects)
{
    VpnEngine engine(parts());
    awaitFuture(engine.initialize());
    ASSERT_TRUE(engine.serviceAvailable());
    // The trail starts after initialize, so the disconnected state the engine starts in is not in
    // it.
    StateTrail trail(engine);

    const auto profile = TunnelProfile::parse(wireguardProfile);
    awaitFuture(engine.connect(profile));

    ASSERT_EQ(engine.state(), EngineState::connected) << engine.lastError().value_or("").toStdString();
    EXPECT_EQ(trail.states, (std::vector{EngineState::connecting, EngineState::connected}));
    EXPECT_TRUE(engine.stats().connected());
    EXPECT_TRUE(engine.connectedAt().has_value());
    EXPECT_FALSE(engine.lastError().has_value());
    // Exactly the request and the document of the first rung.
    EXPECT_EQ(requests->startingWith({"CONNECT"}),
              std::vector{connectLine(profile, engine.routing(), TlsFragment::off)});
    RoutingOptions expected = engine.routing();
    expected.fragment = TlsFragment::off;
    // The document the service stored for sing-box must equal the off-rung payload byte for byte.
    EXPECT_EQ(fileText(service.data() / "singbox.json"), servicePayload(profile, expected, engine.defaultRuntimePaths()));
    EXPECT_EQ(linesStartingWith(engine.diagnostics(), "TLS fragmentation: "), QStringList{"TLS fragmentation: off"});
    EXPECT_EQ(linesStartingWith(engine.diagnostics(), "result: "), QStringList{"result: ok"});

    // Polling keeps the counters coming once connected.
    const auto before = engine.stats().lastHandshake;
    // A changed handshake time within 5 s shows that polling keeps refreshing the stats after
    // connect returns.
    ASSERT_TRUE(waitUntil([&] { return engine.stats().lastHandshake != before; }, 5000));
    EXPECT_EQ(engine.state(), EngineState::connected);

    awaitFuture(engine.disconnect());
    EXPECT_EQ(engine.state(), EngineState::disconnected);
    EXPECT_EQ(trail.states, (std::vector{EngineState::connecting, EngineState::connected, EngineState::disconnecting,
                                         EngineState::disconnected}));
    // After disconnect both the engine's stats and the service's STATUS must show the tunnel down.
    EXPECT_FALSE(engine.stats().up);
    EXPECT_NE(serviceStatus().find("up=0"), std::string::npos);
}

TEST_F(EngineWithService, AnEngineThatDiesAtStartFailsWithTheServicesMessage)
{
    behaviour.set(R"({"exitCode": 3, "lines": ["FATAL[0000] start service: bad interface"]})");
    VpnEngine engine(parts());
    awaitFuture(engine.initialize());

    awaitFuture(engine.connect(TunnelProfile::parse(wireguardProfile)));

    EXPECT_EQ(engine.state(), EngineState::failed);
    const QString error = engine.lastError().value_or("");
    EXPECT_TRUE(error.startsWith(QStringLiteral("sing-box"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("bad interface"))) << error.toStdString();
    // A refusal ends the ladder at once.
    EXPECT_EQ(linesStartingWith(engine.diagnostics(), "result: "), QStringList{"result: rejected"});
}

TEST_F(EngineWithService, TheLadderTriesTheRungsInOrderAndRemembersTheOneThatWorked)
{
    // Each rung's health check sends two probes, one per health URL, so four failures sink off and
    // packet, and record's probes get 204.
    failingProbes->store(4); // both probes of the first two rungs
    VpnEngine engine(parts());
    awaitFuture(engine.initialize());
    const auto profile = TunnelProfile::parse(wireguardProfile);

    awaitFuture(engine.connect(profile));

    ASSERT_EQ(engine.state(), EngineState::connected) << engine.lastError().value_or("").toStdString();
    EXPECT_EQ(linesStartingWith(engine.diagnostics(), "TLS fragmentation: "),
              (QStringList{"TLS fragmentation: off", "TLS fragmentation: packet", "TLS fragmentation: record"}));
    EXPECT_EQ(linesStartingWith(engine.diagnostics(), "result: "),
              (QStringList{"result: noTraffic", "result: noTraffic", "result: ok"}));
    // The rung that worked becomes both the active fragment and the learned one that later
    // connects start from.
    EXPECT_EQ(engine.activeFragment(), TlsFragment::record);
    EXPECT_EQ(engine.learnedFragment(), TlsFragment::record);
    // Each rung's own document, with the tunnel stopped between rungs.
    const auto routing = engine.routing();
    // A DISCONNECT stops the tunnel between rungs; none follows record because that rung stays
    // connected.
    EXPECT_EQ(requests->startingWith({"CONNECT", "DISCONNECT"}),
              (std::vector{connectLine(profile, routing, TlsFragment::off), std::string("DISCONNECT\n"),
                           connectLine(profile, routing, TlsFragment::packet), std::string("DISCONNECT\n"),
                           connectLine(profile, routing, TlsFragment::record)}));

    awaitFuture(engine.disconnect());
    // The count taken before the second connect lets mid(before) keep only that attempt's lines:
    // one rung, the learned record, and not the whole ladder.
    const auto before = linesStartingWith(engine.diagnostics(), "TLS fragmentation: ").size();
    awaitFuture(engine.connect(profile));
    ASSERT_EQ(engine.state(), EngineState::connected);
    EXPECT_EQ(linesStartingWith(engine.diagnostics(), "TLS fragmentation: ").mid(before),
              QStringList{"TLS fragmentation: record"});
    awaitFuture(engine.disconnect());
}

TEST_F(EngineWithService, AFailedHealthCheckOnEveryRungExplainsItself)
{
    // A count this large keeps every probe failing for the whole test.
    failingProbes->store(1'000'000);
    auto engineParts = parts();
    VpnEngine engine(engineParts);
    awaitFuture(engine.initialize());

    awaitFuture(engine.connect(TunnelProfile::parse(wireguardProfile)));

    EXPECT_EQ(engine.state(), EngineState::failed);
    // The fixed message for a case where TCP reached the server but the HTTPS check through the
    // tunnel failed on every rung.
    EXPECT_EQ(engine.lastError(),
              QStringLiteral("TCP-подключение удалось, но проверка HTTPS через VPN не прошла. Возможны ошибка "
                             "профиля, фильтрация или сбой сервера. Причина пока не установлена."));
    // Three result lines, one for each rung of the automatic ladder.
    EXPECT_EQ(linesStartingWith(engine.diagnostics(), "result: ").size(), 3);
    // The tunnel of the last rung was stopped too.
    EXPECT_NE(serviceStatus().find("up=0"), std::string::npos);
    EXPECT_FALSE(engine.stats().up);
}

TEST_F(EngineWithService, ADisconnectDuringTheTunnelWaitEndsTheAttemptWithoutAFailure)
{
    // Xray is killed once it has passed the service's start wait (sing-box is
    // being started then), which takes the tunnel down for good: the engine
    // keeps waiting for a tunnel.
    const QString singboxPid = behaviour.pidFile() + ".sing-box";
    behaviour.set(R"({"xray": {"pidFile": ")" + behaviour.pidFile().toUtf8() + R"("}, "sing-box": {"pidFile": ")"
                  + singboxPid.toUtf8() + R"("}})");
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const auto profile = TunnelProfile::parse(
        "vless://5c1e0a52-4d35-4f0e-9d1a-0c6b1f3c8a11@127.0.0.1:" + std::to_string(server.serverPort())
        + "?security=none&type=xhttp&path=%2Fx#XHTTP");
    ASSERT_TRUE(profile.needsXrayUpstream());
    auto engineParts = parts();
    // A 700 ms step and a 60 s limit keep the engine waiting for a tunnel that will never come
    // back, unless the disconnect ends the wait.
    engineParts.timing.tunnelStep = 700ms;
    engineParts.timing.tunnelLimit = 60s;
    VpnEngine engine(engineParts);
    awaitFuture(engine.initialize());

    auto connecting = engine.connect(profile);
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(singboxPid); }, 15000));
    ::kill(std::stoi(fileText(behaviour.pidFile().toStdString())), SIGKILL);
    // The service answers once the CONNECT is through; the tunnel is down.
    ASSERT_NE(serviceStatus().find("up=0"), std::string::npos);
    // One TLS line shows the first rung has begun and the attempt is still inside it.
    ASSERT_TRUE(waitUntil([&] { return linesStartingWith(engine.diagnostics(), "TLS").size() == 1; }));
    ASSERT_FALSE(connecting.isFinished()) << engine.diagnosticReport().toStdString();
    EXPECT_EQ(engine.state(), EngineState::connecting);

    auto stopping = engine.disconnect();
    // Far below the 60 s the wait would otherwise take.
    EXPECT_TRUE(waitFor(connecting, 5000));
    awaitFuture(stopping);
    EXPECT_EQ(engine.state(), EngineState::disconnected);
    EXPECT_FALSE(engine.lastError().has_value());
    EXPECT_EQ(linesStartingWith(engine.diagnostics(), "result: "), QStringList{"result: cancelled"});
}

TEST_F(EngineWithService, ADisconnectDuringTheHealthCheckStartsNoFurtherRungAndPublishesNoState)
{
    // Held probes get no answer, so the first rung stays inside its health check until the
    // disconnect.
    heldProbes->store(true);
    VpnEngine engine(parts());
    awaitFuture(engine.initialize());
    ASSERT_EQ(engine.routing().fragment, TlsFragment::automatic); // three rungs to fall through
    const auto profile = TunnelProfile::parse(wireguardProfile);

    auto connecting = engine.connect(profile);
    ASSERT_TRUE(waitUntil([&] { return healthProbes() > 0; }));
    // The trail starts only after a probe has reached the server, so it must hold just the
    // disconnect's states; any published connected or failed state would show up here.
    StateTrail trail(engine);
    auto stopping = engine.disconnect();
    awaitFuture(stopping);
    awaitFuture(connecting);

    EXPECT_EQ(trail.states, (std::vector{EngineState::disconnecting, EngineState::disconnected}));
    // One CONNECT shows that no further rung was started after the cancel.
    EXPECT_EQ(requests->startingWith({"CONNECT"}), std::vector{connectLine(profile, engine.routing(), TlsFragment::off)});
    EXPECT_EQ(linesStartingWith(engine.diagnostics(), "result: "), QStringList{"result: cancelled"});
    EXPECT_FALSE(engine.lastError().has_value());
    EXPECT_NE(serviceStatus().find("up=0"), std::string::npos);
}

TEST_F(EngineWithService, AVlessServerThatRefusesTcpFailsBeforeAnyConnect)
{
    // Connecting to this port is expected to be refused, so the TCP check before the ladder fails.
    const int port = LoopbackListener::closedPort();
    VpnEngine engine(parts());
    awaitFuture(engine.initialize());

    awaitFuture(engine.connect(TunnelProfile::parse(vlessProfileOn(port))));

    EXPECT_EQ(engine.state(), EngineState::failed);
    EXPECT_TRUE(engine.lastError().value_or("").startsWith("TCP-соединение с VPN-сервером не установлено."));
    // The failure comes from the TCP check, so no fragmentation rung ever starts and one TCP
    // attempt is logged.
    EXPECT_TRUE(linesStartingWith(engine.diagnostics(), "TLS fragmentation: ").isEmpty());
    EXPECT_EQ(linesStartingWith(engine.diagnostics(), "TCP attempt 1: ").size(), 1);
}

TEST_F(EngineWithService, ConnectBestFallsBackToTheNextCandidate)
{
    const int port = LoopbackListener::closedPort();
    VpnEngine engine(parts());
    awaitFuture(engine.initialize());
    const auto dead = TunnelProfile::parse(vlessProfileOn(port), std::string_view("Dead"));
    const auto good = TunnelProfile::parse(wireguardProfile, std::string_view("Good"));

    // The dead candidate fails its TCP check, so a single fallback moves to Good. connectBest
    // returns true and the selecting flag is cleared by the end.
    EXPECT_TRUE(awaitFuture(engine.connectBest({dead, good})));
    EXPECT_EQ(engine.state(), EngineState::connected);
    EXPECT_EQ(engine.activeProfile()->name(), "Good");
    EXPECT_FALSE(engine.selecting());
    EXPECT_EQ(linesStartingWith(engine.diagnostics(), "fallback: ").size(), 1);
    awaitFuture(engine.disconnect());

    // An empty candidate list returns false, sets the fixed error for having no profiles, and
    // leaves the engine failed.
    EXPECT_FALSE(awaitFuture(engine.connectBest({})));
    EXPECT_EQ(engine.lastError(), QStringLiteral("Нет профилей для подключения"));
    EXPECT_EQ(engine.state(), EngineState::failed);
}

TEST_F(EngineWithService, TheWarningAboutAProxyLeftOffComesOnlyWhenItWasFoundDead)
{
    // What happens to the local proxy the engine switched off while the
    // tunnel was up.
    enum class Meanwhile { nothing, userReplacesIt, itStops };
    // Each case gives what happens to the proxy while connected, whether it is enabled again after
    // disconnect, and whether a warning is left in lastError.
    const std::tuple<Meanwhile, bool, bool> cases[] = {
        // meanwhile, enabled again after the disconnect, warning
        {Meanwhile::nothing, true, false},
        {Meanwhile::userReplacesIt, true, false},
        {Meanwhile::itStops, false, true},
    };
    const QString settingsFile = home.root() + "/system-proxy.json";
    const auto profile = TunnelProfile::parse(wireguardProfile);
    for (const auto& [meanwhile, enabledAfter, warns] : cases) {
        SCOPED_TRACE(int(meanwhile));
        QTcpServer proxy;
        ASSERT_TRUE(proxy.listen(QHostAddress::LocalHost));
        const std::string address = "127.0.0.1:" + std::to_string(proxy.serverPort());
        // The saved settings start enabled and pointing at a live local listener, the state the
        // guard finds when the engine connects.
        ASSERT_TRUE(FileProxySettings::write(settingsFile, true, address));
        auto engineParts = parts();
        // The guard uses the settings file, so every change it makes to the proxy can be read back
        // from that file.
        engineParts.proxyGuard
            = std::make_shared<ProxyGuard>(AppPaths::dataDir(), std::make_unique<FileProxySettings>(settingsFile));
        VpnEngine engine(engineParts);
        awaitFuture(engine.initialize());
        awaitFuture(engine.connect(profile));
        ASSERT_EQ(engine.state(), EngineState::connected) << engine.lastError().value_or("").toStdString();
        // While connected the proxy is off, and the engine remembers the address it switched off.
        ASSERT_EQ(engine.suspendedProxy(), address);
        ASSERT_EQ(FileProxySettings(settingsFile).enabled(), false);

        // With the user's new server in place, the restore leaves that server and keeps it
        // enabled.
        if (meanwhile == Meanwhile::userReplacesIt) {
            ASSERT_TRUE(FileProxySettings::write(settingsFile, true, "proxy.corp.example:3128"));
        }
        // With nothing listening at the address, the disconnect finds the proxy dead, leaves it
        // off and sets the warning naming the address.
        if (meanwhile == Meanwhile::itStops)
            proxy.close();
        awaitFuture(engine.disconnect());

        EXPECT_EQ(engine.state(), EngineState::disconnected);
        EXPECT_EQ(FileProxySettings(settingsFile).enabled(), enabledAfter);
        EXPECT_EQ(FileProxySettings(settingsFile).server(),
                  meanwhile == Meanwhile::userReplacesIt ? "proxy.corp.example:3128" : address);
        if (warns) {
            EXPECT_EQ(engine.lastError(),
                      QStringLiteral("Системный прокси ") + QString::fromStdString(address)
                          + QStringLiteral(" остался выключенным: по этому адресу никто не отвечает. Включить его "
                                           "обратно означало бы оставить браузер без интернета. Запустите свой "
                                           "второй VPN-клиент — он включит его сам."));
        } else {
            EXPECT_FALSE(engine.lastError().has_value()) << engine.lastError().value_or("").toStdString();
        }
        // Each round disposes its engine before the next round builds a new one on the same
        // settings file.
        engine.dispose();
    }
}

TEST_F(EngineWithService, ATunnelLeftRunningIsTakenOverAfterItsHealthCheck)
{
    const auto profile = TunnelProfile::parse(wireguardProfile);
    {
        // The first engine connects and is disposed without a disconnect, which leaves the tunnel
        // running in the service.
        VpnEngine first(parts());
        awaitFuture(first.initialize());
        awaitFuture(first.connect(profile));
        ASSERT_EQ(first.state(), EngineState::connected) << first.lastError().value_or("").toStdString();
        // The program ends without stopping the tunnel.
        first.dispose();
    }
    // healthy internet through it, or none
    for (const bool healthy : {true, false}) {
        SCOPED_TRACE(healthy);
        // Zero lets every probe pass; the large count fails every probe of the adoption's health
        // check.
        failingProbes->store(healthy ? 0 : 1'000'000);
        VpnEngine engine(parts());
        StateTrail trail(engine);

        // initialize alone finds the running tunnel and checks it. The trail shows disconnected,
        // connecting and then connected or failed, with no connect call.
        awaitFuture(engine.initialize());

        if (healthy) {
            EXPECT_EQ(trail.states, (std::vector{EngineState::disconnected, EngineState::connecting,
                                                 EngineState::connected}));
            EXPECT_FALSE(engine.lastError().has_value());
            EXPECT_TRUE(waitUntil([&] { return engine.connectedAt().has_value(); }));
        } else {
            EXPECT_EQ(trail.states, (std::vector{EngineState::disconnected, EngineState::connecting,
                                                 EngineState::failed}));
            EXPECT_EQ(engine.lastError(), QStringLiteral("Туннель запущен, но доступ в интернет не подтверждён"));
        }
        // In both rounds the stats report the tunnel as up: a failed health check on adoption does
        // not stop the tunnel.
        EXPECT_TRUE(engine.stats().connected());
        engine.dispose();
    }
    // No DISCONNECT was ever sent: neither dispose nor the failed adoption stopped the tunnel.
    EXPECT_TRUE(requests->startingWith({"DISCONNECT"}).empty());
}
