// Time from VpnEngine::connect to `connected` with a stand-in engine and a
// local health answer, split into the waits the design imposes (the
// service's engine start wait, the tunnel poll steps) and the rest: the
// application's own work (documents, pipe round trips, health check over
// loopback, bookkeeping). Goal for the rest: 50 ms or less.
#include "await_future.hpp"
#include "https_test_server.hpp"
#include "integration/running_service.hpp"
#include "temp_data_home.hpp"
#include "test_certificates.hpp"

#include "platform/posix/unix_socket_transport.hpp"
#include "vpn/tunnel_profile.hpp"
#include "vpn/vpn_engine.hpp"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <chrono>

using namespace keln;

namespace {

// The service's wait for sing-box to survive its start.
constexpr std::chrono::milliseconds serviceStartWait{3000};

const std::string wireguard = "[Interface]\n"
                              "PrivateKey = yAnz5TF+lXXJte14tji3zlMNq+hd2rYUIgJBgB3fBmk=\n"
                              "Address = 10.0.0.2/32\n"
                              "[Peer]\n"
                              "PublicKey = xTIBA5rboUvnH4htodjb6e697QjLERt1NAB4mZqp8Dg=\n"
                              "Endpoint = vpn.example.com:51820\n";

void ConnectToConnected(benchmark::State& state)
{
    testing::TempDataHome home;
    TestCertificates certificates;
    HttpsTestServer health(certificates.serverCertificateFile(), certificates.serverKeyFile(),
                           [](const TestRequest&) { return TestResponse{204, {}, {}}; });
    service::test::ServiceFolder folder;
    folder.linkSelfAs = "kelnvpn";
    service::test::RunningService service(folder);

    VpnEngine::Parts parts;
    parts.service
        = KelnServiceClient(std::make_shared<UnixSocketTransport>((service.root() / "service.sock").string()));
    parts.deployment.healthUrls = {health.url("/a").toStdString(), health.url("/b").toStdString()};
    parts.deployment.caCertificates = {certificates.caFile().toStdString()};
    VpnEngine engine(parts);
    awaitFuture(engine.initialize());
    const auto profile = TunnelProfile::parse(wireguard);
    const auto step = engine.timing().tunnelStep;

    double restMs = 0;
    for (auto _ : state) {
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
        state.PauseTiming();
        awaitFuture(engine.disconnect());
        state.ResumeTiming();
    }
    state.counters["imposed_ms"] = double((serviceStartWait + step).count());
    state.counters["rest_ms"] = benchmark::Counter(restMs, benchmark::Counter::kAvgIterations);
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
