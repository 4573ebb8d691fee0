#include "named_pipe_connection.hpp"

#include "win32_peer_identity.hpp"

namespace keln::service::win32 {

namespace {

enum class Io { done, failed, timedOut };

// Waits for an overlapped operation; a time-out cancels it and waits for the
// cancellation, so the buffer is never written to after return.
Io finish(HANDLE pipe, OVERLAPPED& overlapped, BOOL startedAtOnce, DWORD timeoutMs, DWORD& transferred)
{
    if (!startedAtOnce && ::GetLastError() != ERROR_IO_PENDING)
        return Io::failed;
    if (::WaitForSingleObject(overlapped.hEvent, timeoutMs) == WAIT_TIMEOUT) {
        ::CancelIoEx(pipe, &overlapped);
        ::GetOverlappedResult(pipe, &overlapped, &transferred, TRUE);
        return Io::timedOut;
    }
    return ::GetOverlappedResult(pipe, &overlapped, &transferred, FALSE) ? Io::done : Io::failed;
}

} // namespace

NamedPipeConnection::~NamedPipeConnection()
{
    ::FlushFileBuffers(_pipe.get());
    ::DisconnectNamedPipe(_pipe.get());
}

PipeConnection::ReadResult NamedPipeConnection::read(std::string& buffer, std::size_t limit,
                                                     std::chrono::milliseconds timeout)
{
    Handle event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    OVERLAPPED overlapped{};
    overlapped.hEvent = event.get();
    const std::size_t before = buffer.size();
    buffer.resize(before + limit);
    DWORD got = 0;
    const BOOL atOnce = ::ReadFile(_pipe.get(), buffer.data() + before, DWORD(limit), nullptr, &overlapped);
    const Io io = finish(_pipe.get(), overlapped, atOnce, DWORD(timeout.count()), got);
    buffer.resize(before + (io == Io::done ? got : 0));
    if (io == Io::timedOut)
        return ReadResult::timedOut;
    return io == Io::done && got > 0 ? ReadResult::data : ReadResult::ended;
}

void NamedPipeConnection::write(std::string_view bytes, std::chrono::milliseconds timeout)
{
    Handle event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    OVERLAPPED overlapped{};
    overlapped.hEvent = event.get();
    DWORD written = 0;
    const BOOL atOnce = ::WriteFile(_pipe.get(), bytes.data(), DWORD(bytes.size()), nullptr, &overlapped);
    finish(_pipe.get(), overlapped, atOnce, DWORD(timeout.count()), written);
}

NamedPipeConnection::NamedPipeConnection(Handle pipe) : _pipe(std::move(pipe))
{
    ULONG processId = 0;
    if (::GetNamedPipeClientProcessId(_pipe.get(), &processId))
        _peer = Handle(::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
}

std::optional<FileIdentity> NamedPipeConnection::peerExecutable()
{
    if (!_peer || ::WaitForSingleObject(_peer.get(), 0) != WAIT_TIMEOUT)
        return std::nullopt;
    return processImage(_peer.get());
}

} // namespace keln::service::win32
