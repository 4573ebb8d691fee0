// Round trips through the real service (connect, request, reply, close, with
// the sender check on) against the same round trip with a bare Unix-socket
// server that answers at once. Goals: PING and STATUS with a running engine
// each within 1.5x. The same PING with the sender check off shows what that
// check (peer credentials, its executable looked up twice) adds.
#include "integration/running_service.hpp"
#include "integration/service_client.hpp"

#include <csignal>
#include <benchmark/benchmark.h>
#include <keln/base64.hpp>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace keln::service::test;

namespace {

// The bare server, in a process of its own like the service: one client at a
// time, read to LF, answer, close.
class EchoServer {
public:
    explicit EchoServer(std::string path) : _path(std::move(path))
    {
        _fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, _path.c_str(), sizeof address.sun_path - 1);
        ::unlink(_path.c_str());
        ::bind(_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(_fd, 16);
        _pid = ::fork();
        if (_pid == 0) {
            serve();
            ::_exit(0);
        }
        ::close(_fd);
    }
    ~EchoServer()
    {
        ::kill(_pid, SIGKILL);
        ::waitpid(_pid, nullptr, 0);
        ::unlink(_path.c_str());
    }
    const std::string& path() const { return _path; }

private:
    void serve()
    {
        for (;;) {
            const int client = ::accept4(_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            std::string buffer;
            char chunk[8192];
            while (buffer.find('\n') == std::string::npos) {
                const ssize_t n = ::recv(client, chunk, sizeof chunk, 0);
                if (n <= 0)
                    break;
                buffer.append(chunk, std::size_t(n));
            }
            ::send(client, "OK\n", 3, MSG_NOSIGNAL);
            ::shutdown(client, SHUT_RDWR);
            ::close(client);
        }
    }

    std::string _path;
    int _fd;
    pid_t _pid;
};

void pingThrough(RunningService& service, benchmark::State& state)
{
    for (auto _ : state)
        if (service.request("PING\n") != "OK\n")
            state.SkipWithError("service did not answer OK");
}

void BM_PingThroughService(benchmark::State& state)
{
    static RunningService service({.linkSelfAs = "kelnvpn"});
    pingThrough(service, state);
}

void BM_PingWithoutSenderCheck(benchmark::State& state)
{
    static RunningService service({.trustAnyClient = true});
    pingThrough(service, state);
}

void BM_PingBareEcho(benchmark::State& state)
{
    static EchoServer echo(std::filesystem::temp_directory_path() / ("keln-echo-" + std::to_string(::getpid())));
    for (auto _ : state)
        if (sendRequest(echo.path(), "PING\n") != "OK\n")
            state.SkipWithError("echo did not answer");
}

void BM_StatusWithRunningEngine(benchmark::State& state)
{
    static RunningService service({.linkSelfAs = "kelnvpn"});
    static const bool connected =
        service.request("CONNECT sb " + keln::base64::encode(R"({"inbounds":[{"type":"tun"}]})") + "\n") == "OK\n";
    if (!connected)
        state.SkipWithError("stand-in engine did not start");
    for (auto _ : state)
        if (service.request("STATUS\n").rfind("OK ", 0) != 0)
            state.SkipWithError("service did not answer OK");
}

} // namespace

BENCHMARK(BM_PingBareEcho)->UseRealTime();
BENCHMARK(BM_PingThroughService)->UseRealTime();
BENCHMARK(BM_PingWithoutSenderCheck)->UseRealTime();
BENCHMARK(BM_StatusWithRunningEngine)->UseRealTime();
BENCHMARK_MAIN();
