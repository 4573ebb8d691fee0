/*
 * Serves one pipe client. It checks the sender, reads up to one line within size and time bounds,
 * and confirms the sender again. It then dispatches the line and writes back a single reply.
 */
#include "client_session.hpp"

#include "service_texts.hpp"

#include <chrono>
#include <keln/text.hpp>

namespace keln::service {

namespace {
using namespace std::chrono_literals;
constexpr std::size_t readChunk = 8192;
constexpr std::size_t requestLimit = 8u * 1024 * 1024;
constexpr auto ioTimeout = 10000ms;
} // namespace

std::string requestLine(std::string_view bytes)
{
    std::string line = keln::text::repairUtf8(bytes);
    // For example, "PING\r\n" becomes "PING".
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    return line;
}

ClientSession::ClientSession(CommandDispatcher& dispatcher, SenderCheck& senderCheck)
    : _dispatcher(dispatcher), _senderCheck(senderCheck)
{
}

void ClientSession::serve(PipeConnection& connection)
{
    const std::string refusal = "ERR " + std::string(texts::senderRefused) + "\n";
    // An untrusted sender gets no reading budget at all.
    const auto admission = _senderCheck.admit(connection);
    if (!admission) {
        connection.write(refusal, ioTimeout);
        return;
    }

    std::string buffer;
    std::size_t searched = 0;
    while (connection.read(buffer, readChunk, ioTimeout) == PipeConnection::ReadResult::data) {
        // Each round searches only the new bytes. Reading stops at the first newline, beyond 8
        // MiB, or when a read returns no data.
        if (buffer.find('\n', searched) != std::string::npos || buffer.size() > requestLimit)
            break;
        searched = buffer.size();
    }
    const std::string line = requestLine(buffer);
    // An empty request gets no answer.
    if (line.empty())
        return;
    // The sender is checked again after reading, against what admit returned.
    if (!_senderCheck.confirm(connection, *admission)) {
        connection.write(refusal, ioTimeout);
        return;
    }
    connection.write(_dispatcher.dispatchCommand(line) + "\n", ioTimeout);
}

} // namespace keln::service
