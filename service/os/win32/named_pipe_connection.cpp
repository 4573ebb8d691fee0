#include "named_pipe_connection.hpp"

#include "win32_peer_identity.hpp"

#include <algorithm>
#include <thread>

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

NamedPipeConnection::~NamedPipeConnection() { ::DisconnectNamedPipe(_pipe.get()); }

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
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    Handle event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    OVERLAPPED overlapped{};
    overlapped.hEvent = event.get();
    DWORD written = 0;
    const BOOL atOnce = ::WriteFile(_pipe.get(), bytes.data(), DWORD(bytes.size()), nullptr, &overlapped);
    if (finish(_pipe.get(), overlapped, atOnce, DWORD(timeout.count()), written) != Io::done)
        return;
    // Disconnecting drops what the client has not read, so the reply is
    // flushed first; a client that never reads must not hold the service,
    // so the flush gets what is left of the limit and is cancelled after it.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    Handle flushed(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    const HANDLE pipe = _pipe.get();
    std::thread canceller([pipe, done = flushed.get(), ms = DWORD(std::max<long long>(left.count(), 0))] {
        if (::WaitForSingleObject(done, ms) == WAIT_TIMEOUT)
            ::CancelIoEx(pipe, nullptr);
    });
    ::FlushFileBuffers(pipe);
    ::SetEvent(flushed.get());
    canceller.join();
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
