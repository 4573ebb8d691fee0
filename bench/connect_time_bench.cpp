// Time from VpnEngine::connect to `connected` with a stand-in engine and a
// local health answer, split into the waits the design imposes (the
// service's engine start wait, the tunnel poll steps) and the rest: the
// application's own work (documents, pipe round trips, health check over
// loopback, bookkeeping). Goal for the rest: 30 ms or less, also on a busy
// machine. The system proxy is a file-backed setting without a proxy: the
// desktop's own settings tool would add a process start per read, a cost of
// this machine and not of the engine.
#include "sample_profiles.hpp"
#include "await_future.hpp"
#include "https_test_server.hpp"
#include "integration/running_service.hpp"
#include "temp_data_home.hpp"
#include "test_certificates.hpp"

#include "core/app_paths.hpp"
#include "engine/file_proxy_settings.hpp"
#include "engine/proxy_guard.hpp"
#include "engine/vpn_engine.hpp"
#include "platform/posix/service_client/unix_socket_transport.hpp"
#include "profiles/tunnel_profile.hpp"

#include <QCoreApplication>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QThread>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>

#include <pthread.h>
#include <time.h>

using namespace keln;

namespace {

// The service's wait for sing-box to survive its start.
constexpr std::chrono::milliseconds serviceStartWait{3000};

// The real transport, adding up how long the CONNECT exchanges take from
// opening the connection to closing it.
class ConnectTimingTransport : public PipeTransport {
public:
    explicit ConnectTimingTransport(std::unique_ptr<PipeTransport> inner) : _inner(std::move(inner)) {}
    std::unique_ptr<PipeChannel> open() override { return std::make_unique<Channel>(_inner->open(), _connectNs); }
    std::chrono::nanoseconds connectTime() const { return std::chrono::nanoseconds(_connectNs->load()); }

private:
    class Channel : public PipeChannel {
    public:
        Channel(std::unique_ptr<PipeChannel> inner, std::shared_ptr<std::atomic<std::int64_t>> total)
            : _inner(std::move(inner)), _total(std::move(total)), _opened(std::chrono::steady_clock::now())
        {
        }
        ~Channel() override
        {
            if (_connect)
                *_total += (std::chrono::steady_clock::now() - _opened).count();
        }
        std::size_t writeSome(std::string_view bytes) override
        {
            _connect = _connect || bytes.starts_with("CONNECT ");
            return _inner->writeSome(bytes);
        }
        std::size_t readSome(char* buffer, std::size_t capacity) override
        {
            return _inner->readSome(buffer, capacity);
        }

    private:
        std::unique_ptr<PipeChannel> _inner;
        std::shared_ptr<std::atomic<std::int64_t>> _total;
        std::chrono::steady_clock::time_point _opened;
        bool _connect = false;
    };

    std::unique_ptr<PipeTransport> _inner;
    std::shared_ptr<std::atomic<std::int64_t>> _connectNs = std::make_shared<std::atomic<std::int64_t>>(0);
};

// In real use the health endpoints are remote servers. The stand-in answers
// on a thread of its own, so that its side of the handshakes does not run on
// the application's thread, and its CPU time is counted apart.
class HealthEndpoint {
public:
    explicit HealthEndpoint(const TestCertificates& certificates)
    {
        _thread.start();
        _context.moveToThread(&_thread);
        QMetaObject::invokeMethod(&_context, [&] {
            _server = std::make_unique<HttpsTestServer>(certificates.serverCertificateFile(),
                                                        certificates.serverKeyFile(),
                                                        [](const TestRequest&) { return TestResponse{204, {}, {}}; });
            _self = ::pthread_self();
        }, Qt::BlockingQueuedConnection);
    }
    ~HealthEndpoint()
    {
        QMetaObject::invokeMethod(&_context, [&] { _server.reset(); }, Qt::BlockingQueuedConnection);
        _thread.quit();
        _thread.wait();
    }
    QString url(const QByteArray& path) const { return _server->url(path); }
    std::chrono::nanoseconds cpuTime() const
    {
        clockid_t clock{};
        timespec now{};
        if (::pthread_getcpuclockid(_self, &clock) != 0 || ::clock_gettime(clock, &now) != 0)
            return {};
        return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
    }

private:
    QThread _thread;
    QObject _context;
    std::unique_ptr<HttpsTestServer> _server;
    pthread_t _self{};
};

const std::string& wireguard = keln::testing::wireguardProfile;

void ConnectToConnected(benchmark::State& state)
{
    testing::TempDataHome home;
    TestCertificates certificates;
    HealthEndpoint health(certificates);
    service::test::ServiceFolder folder;
    folder.linkSelfAs = "kelnvpn";
    service::test::RunningService service(folder);

    VpnEngine::Parts parts;
    const auto transport = std::make_shared<ConnectTimingTransport>(
        std::make_unique<UnixSocketTransport>((service.root() / "service.sock").string()));
    parts.service = KelnServiceClient(transport);
    parts.deployment.healthUrls = {health.url("/a").toStdString(), health.url("/b").toStdString()};
    // The real health endpoints are public servers that the system's own
    // certificates vouch for; the stand-in's CA takes that place here. As a
    // deployment CA it would make every handshake carry all of the system's
    // certificates, which only staging deployments pay.
    auto systemTrust = QSslConfiguration::defaultConfiguration();
    systemTrust.setCaCertificates(QSslCertificate::fromPath(certificates.caFile()));
    QSslConfiguration::setDefaultConfiguration(systemTrust);
    parts.deployment.caCertificates = {};
    parts.proxyGuard = std::make_shared<ProxyGuard>(
        AppPaths::dataDir(), std::make_unique<FileProxySettings>(home.root() + "/system-proxy.json"));
    VpnEngine engine(parts);
    awaitFuture(engine.initialize());
    const auto profile = TunnelProfile::parse(wireguard);
    const auto step = engine.timing().tunnelStep;

    double restMs = 0;
    std::chrono::nanoseconds connectExchanges{0};
    std::chrono::nanoseconds healthServerCpu{0};
    for (auto _ : state) {
        const auto connectBefore = transport->connectTime();
        const auto serverBefore = health.cpuTime();
        const auto start = std::chrono::steady_clock::now();
        awaitFuture(engine.connect(profile));
        const auto total = std::chrono::steady_clock::now() - start;
        if (engine.state() != EngineState::connected) {
            state.SkipWithError("did not connect");
            break;
        }
        // The stand-in is up at the first poll: one step.
        const auto rest = total - serviceStartWait - step;
        restMs += std::chrono::duration<double, std::milli>(rest).count();
        connectExchanges += transport->connectTime() - connectBefore;
        healthServerCpu += health.cpuTime() - serverBefore;
        state.PauseTiming();
        awaitFuture(engine.disconnect());
        state.ResumeTiming();
    }
    state.counters["imposed_ms"] = double((serviceStartWait + step).count());
    state.counters["rest_ms"] = benchmark::Counter(restMs, benchmark::Counter::kAvgIterations);
    // Of the rest: the service's own work for CONNECT beyond its start wait
    // (documents, starting the engine, the exchange), and the application's.
    const double serviceMs = std::chrono::duration<double, std::milli>(connectExchanges).count()
                           - double(state.iterations()) * double(serviceStartWait.count());
    state.counters["service_ms"] = benchmark::Counter(serviceMs, benchmark::Counter::kAvgIterations);
    state.counters["app_ms"] = benchmark::Counter(restMs - serviceMs, benchmark::Counter::kAvgIterations);
    // Not part of the rest's split: on a busy machine it still delays the
    // answers the application waits for.
    state.counters["health_server_cpu_ms"] = benchmark::Counter(
        std::chrono::duration<double, std::milli>(healthServerCpu).count(), benchmark::Counter::kAvgIterations);
    engine.dispose();
}
BENCHMARK(ConnectToConnected)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
