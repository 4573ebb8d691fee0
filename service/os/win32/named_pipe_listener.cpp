/*
 * Creates one named pipe instance per accept, with a fixed security descriptor and remote clients
 * rejected, then waits for a client or the stop event.
 */
#include "named_pipe_listener.hpp"

#include "named_pipe_connection.hpp"

#include <sddl.h>

namespace keln::service::win32 {

namespace {
constexpr DWORD bufferSize = 65536;
constexpr DWORD createFailurePauseMs = 1000;
} // namespace

bool NamedPipeListener::pause(DWORD ms) const
{
    if (_stop)
        return ::WaitForSingleObject(_stop, ms) == WAIT_OBJECT_0;
    ::Sleep(ms);
    return false;
}

bool NamedPipeListener::stopped() const { return _stop && ::WaitForSingleObject(_stop, 0) == WAIT_OBJECT_0; }

std::unique_ptr<PipeConnection> NamedPipeListener::accept()
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // The SDDL grants SYSTEM and administrators full access and authenticated users read and
    // write; if it cannot be built, no client is returned and there is no pause.
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(A;;GA;;;SY)(A;;GA;;;BA)(A;;GRGW;;;AU)",
                                                                SDDL_REVISION_1, &descriptor, nullptr))
        return nullptr;
    SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), descriptor, FALSE};
    // The first instance after start must be the first of its name: a name
    // another process owns is refused rather than shared. Later ones may meet
    // an earlier instance that its client still holds open after being served.
    const DWORD first = _created ? 0 : FILE_FLAG_FIRST_PIPE_INSTANCE;
    Handle pipe(::CreateNamedPipeW(_name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | first,
                                   PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
                                   PIPE_UNLIMITED_INSTANCES, bufferSize, bufferSize, 0, &attributes));
    ::LocalFree(descriptor);
    if (!pipe) {
        pause(createFailurePauseMs);
        return nullptr;
    }
    // Set only after a successful create, so a failed first create keeps demanding the first
    // instance.
    _created = true;
    Handle event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    OVERLAPPED overlapped{};
    overlapped.hEvent = event.get();
    // ERROR_PIPE_CONNECTED means a client connected before this call, which counts as success.
    if (!::ConnectNamedPipe(pipe.get(), &overlapped)) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_IO_PENDING) {
            HANDLE waits[2] = {event.get(), _stop};
            const DWORD which = ::WaitForMultipleObjects(_stop ? 2 : 1, waits, FALSE, INFINITE);
            // On stop or a failed wait, the connect is cancelled and its completion awaited, so
            // the OVERLAPPED on the stack is not written after return; the pipe then closes.
            if (which != WAIT_OBJECT_0) {
                ::CancelIoEx(pipe.get(), &overlapped);
                DWORD ignored = 0;
                ::GetOverlappedResult(pipe.get(), &overlapped, &ignored, TRUE);
                return nullptr;
            }
        } else if (error != ERROR_PIPE_CONNECTED) {
            ::Sleep(200);
            return nullptr;
        }
    }
    return std::make_unique<NamedPipeConnection>(std::move(pipe));
}

} // namespace keln::service::win32
