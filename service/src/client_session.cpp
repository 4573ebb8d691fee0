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
    // Asked while the client is surely still there to be looked at.
    const bool trusted = _senderCheck.trusts(connection);

    std::string buffer;
    std::size_t searched = 0;
    while (connection.read(buffer, readChunk, ioTimeout) == PipeConnection::ReadResult::data) {
        if (buffer.find('\n', searched) != std::string::npos || buffer.size() > requestLimit)
            break;
        searched = buffer.size();
    }
    const std::string line = requestLine(buffer);
    if (line.empty())
        return;
    std::string reply = trusted ? _dispatcher.dispatchCommand(line) : "ERR " + std::string(texts::senderRefused);
    reply += '\n';
    connection.write(reply, ioTimeout);
}

} // namespace keln::service
