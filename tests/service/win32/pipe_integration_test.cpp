// The real service program on a real named pipe under Windows (or Wine), with
// stand-in engines beside it.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <keln/base64.hpp>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <windows.h>

namespace {

// The client side of the protocol: open (waiting while the single instance
// is busy or being recreated), write one line, read to a chunk with LF.
std::string request(const std::wstring& pipe, const std::string& line)
{
    HANDLE h = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && h == INVALID_HANDLE_VALUE; ++attempt) {
        h = ::CreateFileW(pipe.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE && !::WaitNamedPipeW(pipe.c_str(), 3000))
            ::Sleep(50); // between instances the name briefly does not exist
    }
    if (h == INVALID_HANDLE_VALUE)
        return "no pipe";
    DWORD n = 0;
    ::WriteFile(h, line.data(), DWORD(line.size()), &n, nullptr);
    std::string reply;
    char chunk[4096];
    while (::ReadFile(h, chunk, sizeof chunk, &n, nullptr) && n > 0) {
        reply.append(chunk, n);
        if (std::string_view(chunk, n).find('\n') != std::string_view::npos)
            break;
    }
    ::CloseHandle(h);
    return reply;
}

class ServiceOnPipe {
public:
    explicit ServiceOnPipe(bool trustAnyClient, bool linkSelfAsClient = false)
    {
        std::random_device random;
        const auto id = std::to_string(random());
        // Beside the test program, so that a hard link to it stays on its volume.
        wchar_t self[MAX_PATH];
        ::GetModuleFileNameW(nullptr, self, MAX_PATH);
        root = std::filesystem::path(self).parent_path() / ("keln-pipe-" + id);
        std::filesystem::create_directories(root / "bin");
        std::filesystem::create_directories(root / "data");
        std::filesystem::copy_file(KELN_SERVICE_BINARY, root / "bin" / "KelnVpnService.exe");
        std::filesystem::copy_file(KELN_STAND_IN_BINARY, root / "bin" / "sing-box.exe");
        std::filesystem::copy_file(KELN_STAND_IN_BINARY, root / "bin" / "xray.exe");
        if (linkSelfAsClient) {
            if (!::CreateHardLinkW((root / "bin" / "kelnvpn.exe").c_str(), self, nullptr))
                hardLinkFailed = true;
        }
        pipe = L"\\\\.\\pipe\\keln-test-" + std::wstring(id.begin(), id.end());
        ::SetEnvironmentVariableW(L"KELN_SERVICE_ENDPOINT", pipe.c_str());
        ::SetEnvironmentVariableW(L"KELN_SERVICE_DATA_DIR", (root / "data").c_str());

        SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        HANDLE out = ::CreateFileW((root / "service.out").c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   &inheritable, CREATE_ALWAYS, 0, nullptr);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = out;
        startup.hStdError = out;
        std::wstring command = L"\"" + (root / "bin" / "KelnVpnService.exe").wstring() + L"\" --console";
        if (trustAnyClient)
            command += L" --trust-any-client";
        PROCESS_INFORMATION info{};
        if (::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                             &startup, &info)) {
            process = info.hProcess;
            ::CloseHandle(info.hThread);
        }
        ::CloseHandle(out);
    }
    ~ServiceOnPipe()
    {
        request(pipe, "DISCONNECT\n");
        ::TerminateProcess(process, 0);
        ::WaitForSingleObject(process, 5000);
        ::CloseHandle(process);
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }

    std::string ask(const std::string& line) const { return request(pipe, line); }

    std::filesystem::path root;
    std::wstring pipe;
    HANDLE process = nullptr;
    bool hardLinkFailed = false;
};

std::string engineDocument(std::vector<std::string> lines, std::optional<int> exitCode = std::nullopt)
{
    nlohmann::json standIn{{"lines", lines}};
    if (exitCode)
        standIn["exitCode"] = *exitCode;
    return nlohmann::json{{"log", {{"level", "warn"}}}, {"inbounds", {{{"type", "tun"}}}}, {"standIn", standIn}}.dump();
}

std::string connectSb(const std::string& document) { return "CONNECT sb " + keln::base64::encode(document) + "\n"; }

const std::string refusal = "ERR запрос отклонён: управлять службой может только приложение KELN VPN\n";

} // namespace

TEST(ServiceOnNamedPipe, AnswersPingAndVersion)
{
    ServiceOnPipe service(true);
    EXPECT_EQ(service.ask("PING\n"), "OK\n");
    EXPECT_EQ(service.ask("VERSION\n"), "OK My4xLjQtc29mdC4xMQ==\n");
    EXPECT_EQ(service.ask("KILLSWITCH ON\n"), "ERR ожидалось on или off\n");
}

TEST(ServiceOnNamedPipe, ConnectRunsTheStandInUntilDisconnect)
{
    ServiceOnPipe service(true);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(service.ask(connectSb(engineDocument({"stand-in up"}))), "OK\n");
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2900));
    const auto status = service.ask("STATUS\n");
    ASSERT_EQ(status.rfind("OK ", 0), 0u) << status;
    EXPECT_EQ(keln::base64::decode(status.substr(3, status.size() - 4)).value_or("").substr(0, 13), "mode=sb\nup=1\n");
    EXPECT_EQ(service.ask("LOG\n"), "OK " + keln::base64::encode("stand-in up") + "\n");
    EXPECT_EQ(service.ask("DISCONNECT\n"), "OK\n");
    const auto after = service.ask("STATUS\n");
    EXPECT_EQ(keln::base64::decode(after.substr(3, after.size() - 4)).value_or("").substr(0, 16), "mode=none\nup=0\nk");
}

TEST(ServiceOnNamedPipe, ReportsAnEngineThatExits)
{
    ServiceOnPipe service(true);
    EXPECT_EQ(service.ask(connectSb(engineDocument({"first", "second"}, 7))),
              "ERR sing-box завершился с кодом 7.\nfirst\nsecond\n");
}

TEST(ServiceOnNamedPipe, RefusesAProgramThatIsNotAnInstalledClient)
{
    ServiceOnPipe service(false);
    EXPECT_EQ(service.ask("PING\n"), refusal);
}

TEST(ServiceOnNamedPipe, AcceptsTheInstalledClientByFileIdentity)
{
    ServiceOnPipe service(false, true);
    if (service.hardLinkFailed)
        GTEST_SKIP() << "no hard links on this file system";
    EXPECT_EQ(service.ask("PING\n"), "OK\n");
}
