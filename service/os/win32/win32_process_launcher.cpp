/*
 * Starts an engine program hidden, with its output and errors going to a fresh log file, and wraps
 * the process handle so callers can wait for its exit or end it. startEngine returns either the
 * process object or the Windows error code from a failed start.
 */
#include "win32_process_launcher.hpp"

#include "handle.hpp"

#include <vector>

namespace keln::service::win32 {

namespace {

class Win32EngineProcess : public EngineProcess {
public:
    explicit Win32EngineProcess(HANDLE process) : _process(process) {}

    std::optional<std::uint32_t> waitForExit(std::chrono::milliseconds timeout) override
    {
        // A timeout and a failed wait both give nothing. A timeout of 0 ms only polls.
        if (::WaitForSingleObject(_process.get(), DWORD(timeout.count())) != WAIT_OBJECT_0)
            return std::nullopt;
        DWORD code = 0;
        ::GetExitCodeProcess(_process.get(), &code);
        return std::uint32_t(code);
    }

    void terminate() override
    {
        ::TerminateProcess(_process.get(), 0);
        ::WaitForSingleObject(_process.get(), 5000);
    }

private:
    Handle _process;
};

} // namespace

EngineStart Win32ProcessLauncher::startEngine(const std::filesystem::path& program,
                                              const std::filesystem::path& config,
                                              const std::filesystem::path& logFile,
                                              const std::filesystem::path& workDirectory)
{
    // The handle is inheritable so the child can write to the log through its standard handles.
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    // A fresh file takes the folder's protected access; a link in its place
    // goes itself (an engine from an earlier start may still hold the old
    // file, which is then emptied) and is never followed.
    ::DeleteFileW(logFile.c_str());
    Handle log(::CreateFileW(logFile.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                             CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    // Without a log the child still starts, just with no redirected output.
    if (log) {
        startup.dwFlags |= STARTF_USESTDHANDLES;
        startup.hStdInput = nullptr;
        startup.hStdOutput = log.get();
        startup.hStdError = log.get();
    }
    // Both paths are quoted so that spaces survive, as in "C:\App\sing-box.exe" run -c
    // "C:\Data\config.json".
    const std::wstring commandLine = L"\"" + program.wstring() + L"\" run -c \"" + config.wstring() + L"\"";
    // CreateProcessW may write into its command line, so it is given a writable, null-terminated
    // copy.
    std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
    line.push_back(L'\0');
    PROCESS_INFORMATION process{};
    const BOOL started = ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, log ? TRUE : FALSE,
                                          CREATE_NO_WINDOW, nullptr, workDirectory.c_str(), &startup, &process);
    if (!started)
        return {nullptr, std::uint32_t(::GetLastError())};
    ::CloseHandle(process.hThread);
    return {std::make_unique<Win32EngineProcess>(process.hProcess), 0};
}

} // namespace keln::service::win32
