// The Windows transport against a small pipe server of the test's own, run
// under Wine: exchange, server check, a pipe that appears late, a busy pipe.
#include "platform/win32/service_client/named_pipe_transport.hpp"
#include "service_client/service_exchange.hpp"
#include "service_client/service_messages.hpp"
#include "service_client/service_reply.hpp"
#include "service_client/vpn_service_exception.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

using namespace keln;

namespace {

// Adds the process id so that concurrent test processes never share a pipe name; within one
// process, each test picks its own tag.
std::wstring uniquePipeName(const wchar_t* tag)
{
    return L"\\\\.\\pipe\\keln-test-" + std::wstring(tag) + L"-" + std::to_wstring(GetCurrentProcessId());
}

// Serves one client on one instance: reads a line, answers `reply`.
class OneShotPipeServer {
public:
    // With no delay, the pipe exists before the constructor returns, so a client created next
    // finds it. With a delay, the thread sleeps and then creates the pipe, so the name is absent
    // until then.
    OneShotPipeServer(std::wstring name, std::string reply, DWORD delayMs = 0)
        : _name(std::move(name)), _reply(std::move(reply))
    {
        if (delayMs == 0)
            create();
        _thread = std::thread([this, delayMs] {
            if (delayMs) {
                Sleep(delayMs);
                create();
            }
            serve();
        });
    }
    // Joins first, so the serving thread no longer uses the handle when it is closed.
    ~OneShotPipeServer()
    {
        if (_thread.joinable())
            _thread.join();
        if (_pipe != INVALID_HANDLE_VALUE)
            CloseHandle(_pipe);
    }
    // Joining waits until the one client was served or the server gave up, and makes the thread's
    // writes to _request final and visible.
    std::string request()
    {
        if (_thread.joinable())
            _thread.join();
        return _request;
    }

private:
    void create()
    {
        // One instance, byte mode, blocking: a second client finds the pipe busy until this one
        // disconnects.
        _pipe = CreateNamedPipeW(_name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT,
                                 1, 65536, 65536, 0, nullptr);
    }
    void serve()
    {
        // A failed creation leaves no pipe, so the thread just ends and clients see the name as
        // absent.
        if (_pipe == INVALID_HANDLE_VALUE)
            return;
        // ERROR_PIPE_CONNECTED means a client connected between creation and this call, which
        // counts as success.
        if (!ConnectNamedPipe(_pipe, nullptr) && GetLastError() != ERROR_PIPE_CONNECTED)
            return;
        char buffer[4096];
        DWORD got = 0;
        // Reads until a line feed arrives or the client stops sending; a client that closes
        // without writing leaves the request empty.
        while (_request.find('\n') == std::string::npos && ReadFile(_pipe, buffer, sizeof(buffer), &got, nullptr)
               && got > 0)
            _request.append(buffer, got);
        DWORD written = 0;
        WriteFile(_pipe, _reply.data(), DWORD(_reply.size()), &written, nullptr);
        // Flushing waits until the client has read the reply, so the disconnect that follows does
        // not discard it.
        FlushFileBuffers(_pipe);
        DisconnectNamedPipe(_pipe);
    }

    std::wstring _name;
    std::string _reply;
    std::string _request;
    HANDLE _pipe = INVALID_HANDLE_VALUE;
    std::thread _thread;
};

// Failures come back prefixed with "!", so they cannot be mistaken for a body, which is empty for
// a bare OK.
std::string outcome(PipeTransport& transport, const std::string& line)
{
    try {
        return decodeServiceReply(exchangeServiceLine(transport, line));
    } catch (const VpnServiceException& e) {
        return "!" + e.message();
    }
}

const std::string notRunning = std::string("!") + service_messages::notRunning;

} // namespace

TEST(NamedPipeTransport, ExchangesOneLineWithAServerOfTheCurrentUser)
{
    const auto name = uniquePipeName(L"ok");
    // The reply carries a base64 payload after OK, which decodeServiceReply turns into the version
    // text expected below.
    OneShotPipeServer server(name, "OK " + std::string("My4xLjQtc29mdC4xMQ==") + "\n");
    NamedPipeTransport transport(name, NamedPipeTransport::ServerTrust::systemOrCurrentUser);
    EXPECT_EQ(outcome(transport, "VERSION"), "3.1.4-soft.11");
    EXPECT_EQ(server.request(), "VERSION\n");
}

TEST(NamedPipeTransport, RefusesAServerThatIsNotLocalSystem)
{
    const auto name = uniquePipeName(L"impostor");
    OneShotPipeServer server(name, "OK\n");
    NamedPipeTransport transport(name, NamedPipeTransport::ServerTrust::systemOnly);
    // The empty recorded request shows the transport checked the server's owner before writing
    // anything, so the payload never left the client.
    EXPECT_EQ(outcome(transport, "CONNECT sb c2VjcmV0"), notRunning);
    EXPECT_EQ(server.request(), "");
}

TEST(NamedPipeTransport, ReportsAnAbsentPipeAsNotRunning)
{
    NamedPipeTransport transport(uniquePipeName(L"absent"), NamedPipeTransport::ServerTrust::systemOrCurrentUser);
    EXPECT_EQ(outcome(transport, "PING"), notRunning);
}

TEST(NamedPipeTransport, WaitsBrieflyForThePipeBetweenInstances)
{
    const auto name = uniquePipeName(L"late");
    // The pipe appears 300 ms after the transport starts, and the exchange still succeeds.
    OneShotPipeServer server(name, "OK\n", 300);
    NamedPipeTransport transport(name, NamedPipeTransport::ServerTrust::systemOrCurrentUser);
    EXPECT_EQ(outcome(transport, "PING"), "");
}

TEST(NamedPipeTransport, GivesUpOnAPipeThatStaysBusy)
{
    const auto name = uniquePipeName(L"busy");
    // A single instance that the holder below connects to, so the transport only ever finds it
    // busy.
    HANDLE pipe = CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0,
                                   nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    // Another client holds the only instance.
    HANDLE holder = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    NamedPipeTransport transport(name, NamedPipeTransport::ServerTrust::systemOrCurrentUser);
    EXPECT_EQ(outcome(transport, "STATUS"), std::string("!") + service_messages::notResponding);
    CloseHandle(holder);
    CloseHandle(pipe);
}

TEST(NamedPipeTransport, NamesThePipeFromTheEndpointVariable)
{
    // A bare name gets the local pipe prefix; a full pipe path is kept unchanged.
    EXPECT_EQ(pipePathFromEndpoint(L"KelnVpnService"), L"\\\\.\\pipe\\KelnVpnService");
    EXPECT_EQ(pipePathFromEndpoint(L"\\\\.\\pipe\\keln-dev"), L"\\\\.\\pipe\\keln-dev");

    const auto name = uniquePipeName(L"env");
    OneShotPipeServer server(name, "OK\n");
    SetEnvironmentVariableW(L"KELN_SERVICE_ENDPOINT", name.c_str());
    SetEnvironmentVariableW(L"KELN_TRUST_USER_SERVICE", L"1");
    // Both variables are cleared before the exchange, so they count only while
    // makeServiceTransport runs.
    const auto transport = makeServiceTransport();
    SetEnvironmentVariableW(L"KELN_TRUST_USER_SERVICE", nullptr);
    SetEnvironmentVariableW(L"KELN_SERVICE_ENDPOINT", nullptr);
    EXPECT_EQ(outcome(*transport, "PING"), "");
    EXPECT_EQ(server.request(), "PING\n");
}

// The installed program never sets the variable: a server of the current
// user that took the pipe name first is not believed.
TEST(NamedPipeTransport, TrustsAServerOfTheCurrentUserOnlyWhenTheEnvironmentSaysSo)
{
    const struct {
        const wchar_t* trust; // nullptr: unset
        bool believed;
    } cases[] = {{nullptr, false}, {L"0", false}, {L"yes", false}, {L"1", true}};
    for (const auto& c : cases) {
        // The same name is reused on each pass; the previous pass's server was destroyed, closing
        // its pipe, before this one creates it again.
        const auto name = uniquePipeName(L"trust");
        OneShotPipeServer server(name, "OK\n");
        SetEnvironmentVariableW(L"KELN_SERVICE_ENDPOINT", name.c_str());
        SetEnvironmentVariableW(L"KELN_TRUST_USER_SERVICE", c.trust);
        const auto transport = makeServiceTransport();
        SetEnvironmentVariableW(L"KELN_TRUST_USER_SERVICE", nullptr);
        SetEnvironmentVariableW(L"KELN_SERVICE_ENDPOINT", nullptr);
        EXPECT_EQ(outcome(*transport, "CONNECT sb c2VjcmV0"), c.believed ? "" : notRunning)
            << (c.trust ? "set" : "unset");
        // A refused server never sees the request and its payload.
        EXPECT_EQ(server.request(), c.believed ? "CONNECT sb c2VjcmV0\n" : "");
    }
}
