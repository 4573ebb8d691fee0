/*
 * Starts the built service binary in console mode from a fresh folder beside the test program. The
 * engine binary is copied in as sing-box.exe and xray.exe, and on request a hard link to the test
 * program is made as kelnvpn.exe. The child inherits environment variables naming its own pipe and
 * data folder, and writes its output to service.out. request is the client side every ask goes
 * through.
 */
#include "service_on_pipe.hpp"

#include <random>

namespace keln::service::test {

std::string request(const std::wstring& pipe, const std::string& line)
{
    HANDLE h = INVALID_HANDLE_VALUE;
    // Tries up to 100 opens. After each failure WaitNamedPipeW waits up to three seconds for a
    // free instance, and a 50 ms sleep follows if that wait fails as well.
    for (int attempt = 0; attempt < 100 && h == INVALID_HANDLE_VALUE; ++attempt) {
        h = ::CreateFileW(pipe.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE && !::WaitNamedPipeW(pipe.c_str(), 3000))
            ::Sleep(50); // between instances the name briefly does not exist
    }
    // Returns a fixed text instead of a reply, so a comparison in the test fails with a readable
    // value.
    if (h == INVALID_HANDLE_VALUE)
        return "no pipe";
    DWORD n = 0;
    ::WriteFile(h, line.data(), DWORD(line.size()), &n, nullptr);
    std::string reply;
    char chunk[4096];
    // Reading stops at the first chunk that holds a line feed, or when a read fails or returns
    // nothing.
    while (::ReadFile(h, chunk, sizeof chunk, &n, nullptr) && n > 0) {
        reply.append(chunk, n);
        if (std::string_view(chunk, n).find('\n') != std::string_view::npos)
            break;
    }
    ::CloseHandle(h);
    return reply;
}

ServiceOnPipe::ServiceOnPipe(bool trustAnyClient, bool linkSelfAsClient)
{
    std::random_device random;
    // One random id names both the folder and the pipe, so services from different tests do not
    // meet.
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

    // The handle is inheritable and the process is created with handle inheritance on, so the
    // child gets its own copy for stdout and stderr; the parent then closes its handle.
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
        // If creation fails, process stays null.
        process = info.hProcess;
        ::CloseHandle(info.hThread);
    }
    ::CloseHandle(out);
}

ServiceOnPipe::~ServiceOnPipe()
{
    // DISCONNECT goes first, which the tests show brings the status back to up=0, before the
    // process is ended.
    request(pipe, "DISCONNECT\n");
    ::TerminateProcess(process, 0);
    ::WaitForSingleObject(process, 5000);
    ::CloseHandle(process);
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}

} // namespace keln::service::test
