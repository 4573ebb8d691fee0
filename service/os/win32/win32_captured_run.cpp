/*
 * Runs a command line hidden, with stdout and stderr on one pipe, collects all output and waits up
 * to 60 seconds for the exit code.
 */
#include "win32_captured_run.hpp"

#include "handle.hpp"

#include <vector>

namespace keln::service::win32 {

CapturedRun runCaptured(const std::wstring& commandLine)
{
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!::CreatePipe(&readEnd, &writeEnd, &inheritable, 0))
        return {};
    Handle reader(readEnd), writer(writeEnd);
    ::SetHandleInformation(reader.get(), HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    startup.hStdInput = nullptr;
    startup.hStdOutput = writer.get();
    startup.hStdError = writer.get();
    PROCESS_INFORMATION process{};
    // CreateProcessW may modify the command line, so it gets a writable copy.
    std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
    line.push_back(L'\0');
    const BOOL started = ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                          nullptr, &startup, &process);
    // The parent's write end is closed so that ReadFile ends once the child side closes its
    // copies.
    writer.reset();
    if (!started)
        return {};
    Handle processHandle(process.hProcess), thread(process.hThread);

    CapturedRun run;
    run.started = true;
    char chunk[4096];
    DWORD got = 0;
    while (::ReadFile(reader.get(), chunk, sizeof chunk, &got, nullptr) && got > 0)
        run.output.append(chunk, got);
    ::WaitForSingleObject(processHandle.get(), 60000);
    // If the process is still running after the wait, or the query fails, the code stays
    // STILL_ACTIVE.
    DWORD code = STILL_ACTIVE;
    ::GetExitCodeProcess(processHandle.get(), &code);
    run.exitCode = code;
    return run;
}

} // namespace keln::service::win32
