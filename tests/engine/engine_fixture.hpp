#pragma once
// The real KelnVpnService in console mode with stand-in engines, a local
// HTTPS server that answers the health probes and the public-address
// question, and the application's stores in a temporary data folder.
#include "https_test_server.hpp"
#include "running_service.hpp"
#include "temp_data_home.hpp"
#include "test_environment.hpp"

#include "../probe/event_wait.hpp"

#include "platform/posix/unix_socket_transport.hpp"
#include "vpn/keln_service_client.hpp"
#include "vpn/vpn_engine.hpp"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

namespace keln::testing {

inline const std::string wireguardProfile = "[Interface]\n"
                                            "PrivateKey = yAnz5TF+lXXJte14tji3zlMNq+hd2rYUIgJBgB3fBmk=\n"
                                            "Address = 10.0.0.2/32\n"
                                            "[Peer]\n"
                                            "PublicKey = xTIBA5rboUvnH4htodjb6e697QjLERt1NAB4mZqp8Dg=\n"
                                            "Endpoint = vpn.example.com:51820\n";

inline std::string vlessProfileOn(int port)
{
    return "vless://5c1e0a52-4d35-4f0e-9d1a-0c6b1f3c8a11@127.0.0.1:" + std::to_string(port)
         + "?security=none&type=tcp#Test%20server";
}

// Set before the service starts: its engines read their behaviour here.
class StandInBehaviour {
public:
    StandInBehaviour()
    {
        qputenv("KELN_STAND_IN_BEHAVIOUR", path().toLocal8Bit());
        qputenv("KELN_PROXY_SETTINGS_FILE", _dir.filePath("proxy.json").toLocal8Bit());
        set("{}");
    }
    QString path() const { return _dir.filePath("behaviour.json"); }
    QString pidFile() const { return _dir.filePath("engine.pid"); }
    void set(const QByteArray& json) const
    {
        QFile file(path());
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(json);
    }

private:
    QTemporaryDir _dir;
};

class EngineWithService : public ::testing::Test {
protected:
    static service::test::ServiceFolder folder()
    {
        service::test::ServiceFolder folder;
        folder.linkSelfAs = "kelnvpn";
        return folder;
    }

    VpnEngine::Parts parts() const
    {
        VpnEngine::Parts parts;
        parts.service = KelnServiceClient(
            std::make_shared<UnixSocketTransport>((service.root() / "service.sock").string()));
        parts.deployment.healthUrls = {health.url("/generate_204").toStdString(),
                                       health.url("/generate_204_b").toStdString()};
        parts.deployment.publicIpUrls = {health.url("/ip").toStdString()};
        parts.timing.poll = std::chrono::milliseconds(200);
        parts.timing.tunnelStep = std::chrono::milliseconds(100);
        parts.timing.tunnelLimit = std::chrono::milliseconds(5000);
        parts.timing.healthLimit = std::chrono::milliseconds(3000);
        parts.timing.lastRungHealthLimit = std::chrono::milliseconds(3000);
        parts.timing.adoptedHealthLimit = std::chrono::milliseconds(3000);
        return parts;
    }

    // The decoded body of the service's STATUS reply.
    std::string serviceStatus() const
    {
        const std::string reply = service.request("STATUS\n");
        if (reply.rfind("OK ", 0) != 0)
            return reply;
        return QByteArray::fromBase64(QByteArray::fromStdString(reply.substr(3))).toStdString();
    }

    TempDataHome home;
    StandInBehaviour behaviour;
    // Health probes fail while this is above zero, one count per probe.
    std::shared_ptr<std::atomic<int>> failingProbes = std::make_shared<std::atomic<int>>(0);
    HttpsTestServer health{test_environment::certificates().serverCertificateFile(),
                           test_environment::certificates().serverKeyFile(),
                           [failing = failingProbes](const TestRequest& request) {
                               if (request.path == "/ip")
                                   return TestResponse{200, {}, "203.0.113.7"};
                               if (failing->fetch_sub(1) > 0)
                                   return TestResponse{503, {}, "down"};
                               return TestResponse{204, {}, {}};
                           }};
    service::test::RunningService service{folder()};
};

// Every state the engine announced, each change once.
class StateTrail {
public:
    explicit StateTrail(VpnEngine& engine)
    {
        QObject::connect(&engine, &VpnEngine::changed, &engine, [this, &engine] {
            if (states.empty() || states.back() != engine.state())
                states.push_back(engine.state());
        });
    }
    std::vector<EngineState> states;
};

inline QStringList linesStartingWith(const QStringList& diagnostics, const QString& prefix)
{
    QStringList found;
    for (const auto& line : diagnostics) {
        const auto message = line.section(QLatin1Char(' '), 1);
        if (message.startsWith(prefix))
            found.append(message);
    }
    return found;
}

} // namespace keln::testing
