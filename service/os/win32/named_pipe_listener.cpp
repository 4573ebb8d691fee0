#include "named_pipe_listener.hpp"

#include "named_pipe_connection.hpp"

#include <sddl.h>

namespace keln::service::win32 {

namespace {
constexpr DWORD bufferSize = 65536;
constexpr DWORD retryStepMs = 25;
constexpr int retrySteps = 1000 / retryStepMs;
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
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(A;;GA;;;SY)(A;;GA;;;BA)(A;;GRGW;;;AU)",
                                                                SDDL_REVISION_1, &descriptor, nullptr))
        return nullptr;
    SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), descriptor, FALSE};
    // Only one instance ever exists, so each is the first: a name squatted by
    // another process is refused rather than shared. The instance just served
    // may outlive its closing while its client still holds it, so creation is
    // tried again in short steps; the whole pass still waits at most 1 s.
    Handle pipe;
    for (int step = 0; step < retrySteps; ++step) {
        pipe = Handle(::CreateNamedPipeW(_name.c_str(),
                                         PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                         PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
                                         PIPE_UNLIMITED_INSTANCES, bufferSize, bufferSize, 0, &attributes));
        if (pipe || pause(retryStepMs))
            break;
    }
    ::LocalFree(descriptor);
    if (!pipe)
        return nullptr;
    Handle event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    OVERLAPPED overlapped{};
    overlapped.hEvent = event.get();
    if (!::ConnectNamedPipe(pipe.get(), &overlapped)) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_IO_PENDING) {
            HANDLE waits[2] = {event.get(), _stop};
            const DWORD which = ::WaitForMultipleObjects(_stop ? 2 : 1, waits, FALSE, INFINITE);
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
