#pragma once
// The real KelnVpnService in console mode with stand-in engines, a local
// HTTPS server that answers the health probes and the public-address
// question, and the application's stores in a temporary data folder.
#include "sample_profiles.hpp"
#include "https_test_server.hpp"
#include "running_service.hpp"
#include "temp_data_home.hpp"
#include "test_environment.hpp"

#include "../probe/event_wait.hpp"

#include "documents/connect_request.hpp"
#include "engine/keln_service_client.hpp"
#include "engine/vpn_engine.hpp"
#include "platform/posix/service_client/unix_socket_transport.hpp"
#include "profiles/tunnel_profile.hpp"

#include <keln/base64.hpp>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace keln::testing {

inline std::string vlessProfileOn(int port)
{
    // A VLESS link to the loopback address at the given port, with no security over plain TCP; the
    // fragment gives the name "Test server" with an encoded space.
    return "vless://5c1e0a52-4d35-4f0e-9d1a-0c6b1f3c8a11@127.0.0.1:" + std::to_string(port)
         + "?security=none&type=tcp#Test%20server";
}

// Every request line written to the service, in the order the replies came.
class RequestLog {
public:
    void add(std::string line)
    {
        // Lines arrive from channel destructors, which can run on another thread than the one
        // reading the log, so every access takes the mutex.
        const std::lock_guard lock(_mutex);
        _lines.push_back(std::move(line));
    }
    // The lines that begin with one of the words, e.g. {"CONNECT", "DISCONNECT"}.
    std::vector<std::string> startingWith(const std::vector<std::string>& words) const
    {
        const std::lock_guard lock(_mutex);
        std::vector<std::string> found;
        for (const auto& line : _lines)
            for (const auto& word : words)
                if (line.rfind(word + ' ', 0) == 0 || line == word + '\n')
                    found.push_back(line);
        return found;
    }

private:
    mutable std::mutex _mutex;
    std::vector<std::string> _lines;
};

// The real transport, with the request of each connection written down.
class RecordingTransport : public PipeTransport {
public:
    RecordingTransport(std::unique_ptr<PipeTransport> inner, std::shared_ptr<RequestLog> log)
        : _inner(std::move(inner)), _log(std::move(log))
    {
    }
    // Each channel opened on the inner transport is wrapped so that the bytes written on it are
    // recorded.
    std::unique_ptr<PipeChannel> open() override { return std::make_unique<Channel>(_inner->open(), _log); }

private:
    class Channel : public PipeChannel {
    public:
        Channel(std::unique_ptr<PipeChannel> inner, std::shared_ptr<RequestLog> log)
            : _inner(std::move(inner)), _log(std::move(log))
        {
        }
        // The request is logged only when its channel is destroyed, so the log follows the order
        // in which exchanges ended, not the order in which they began.
        ~Channel() override { _log->add(std::move(_written)); }
        std::size_t writeSome(std::string_view bytes) override
        {
            const std::size_t written = _inner->writeSome(bytes);
            // Only the bytes the inner channel accepted are kept. A partial write followed by a
            // retry therefore records each byte once, exactly as sent.
            _written.append(bytes.substr(0, written));
            return written;
        }
        std::size_t readSome(char* buffer, std::size_t capacity) override
        {
            return _inner->readSome(buffer, capacity);
        }

    private:
        std::unique_ptr<PipeChannel> _inner;
        std::shared_ptr<RequestLog> _log;
        std::string _written;
    };

    std::unique_ptr<PipeTransport> _inner;
    std::shared_ptr<RequestLog> _log;
};

// The request an attempt at one fragmentation setting sends, byte for byte.
inline std::string connectLine(const TunnelProfile& profile, RoutingOptions options, TlsFragment rung)
{
    // The rung replaces the fragment setting. The line is "CONNECT", the service arguments, a
    // space, the base64 of the payload built with the default runtime paths, and a newline.
    options.fragment = rung;
    return "CONNECT " + serviceArguments(profile) + " "
         + base64::encode(servicePayload(profile, options, VpnEngine::defaultRuntimePaths())) + "\n";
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
        // Truncate makes each call replace the whole behaviour rather than append to it.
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
        // The folder links the service's own program under the name "kelnvpn".
        folder.linkSelfAs = "kelnvpn";
        return folder;
    }

    VpnEngine::Parts parts() const
    {
        VpnEngine::Parts parts;
        // Every engine built from these parts talks to service.sock in the service's root through
        // the recording transport, so its requests land in requests. It has two health URLs and
        // one public-address URL, and polls every 200 ms. The tunnel is checked every 100 ms for
        // up to 5 s, and each health check may take 3 s.
        parts.service = KelnServiceClient(std::make_shared<RecordingTransport>(
            std::make_unique<UnixSocketTransport>((service.root() / "service.sock").string()), requests));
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
        // Any reply that does not start with "OK " is returned unchanged, so an error line from
        // the service appears in the failure message. An OK reply is decoded from base64.
        if (reply.rfind("OK ", 0) != 0)
            return reply;
        return QByteArray::fromBase64(QByteArray::fromStdString(reply.substr(3))).toStdString();
    }

    // Fields are built in declaration order; service, declared last, starts only after behaviour
    // and the health server exist.
    TempDataHome home;
    StandInBehaviour behaviour;
    std::shared_ptr<RequestLog> requests = std::make_shared<RequestLog>();
    // The health probes that reached the server, answered or not.
    int healthProbes() const
    {
        int probes = 0;
        for (const auto& request : health.requests())
            probes += request.path.startsWith("/generate_204") ? 1 : 0;
        return probes;
    }

    // Health probes fail while this is above zero, one count per probe.
    std::shared_ptr<std::atomic<int>> failingProbes = std::make_shared<std::atomic<int>>(0);
    // While set, health probes get no answer at all.
    std::shared_ptr<std::atomic<bool>> heldProbes = std::make_shared<std::atomic<bool>>(false);
    // The /ip path always answers 200 with a fixed address. A held probe gets status 0 and does
    // not use up a failure. Otherwise fetch_sub decrements the counter and answers 503 while the
    // value before was above zero. For example, with 2 stored the first two probes get 503 and the
    // third gets 204. The counter then goes negative, and every later probe still gets 204.
    HttpsTestServer health{test_environment::certificates().serverCertificateFile(),
                           test_environment::certificates().serverKeyFile(),
                           [failing = failingProbes, held = heldProbes](const TestRequest& request) {
                               if (request.path == "/ip")
                                   return TestResponse{200, {}, "203.0.113.7"};
                               if (held->load())
                                   return TestResponse{0, {}, {}};
                               if (failing->fetch_sub(1) > 0)
                                   return TestResponse{503, {}, "down"};
                               return TestResponse{204, {}, {}};
                           }};
    // The service is declared last so it starts after the behaviour variables are set.
    service::test::RunningService service{folder()};
};

// Every state the engine announced, each change once.
class StateTrail {
public:
    explicit StateTrail(VpnEngine& engine)
    {
        // A state is recorded on each changed signal unless it repeats the last one. The state at
        // construction is not recorded until a signal fires. The engine is the connection's
        // context, so the slot is dropped when the engine goes away.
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
        // A diagnostic line is a timestamp, a space and a message. section keeps everything after
        // the first space, and matching messages are returned without their timestamps.
        const auto message = line.section(QLatin1Char(' '), 1);
        if (message.startsWith(prefix))
            found.append(message);
    }
    return found;
}

} // namespace keln::testing
