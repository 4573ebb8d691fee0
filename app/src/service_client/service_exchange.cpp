/*
 * Sends one request line to the service over a pipe and returns its trimmed reply.
 * exchangeServiceLine opens a channel, writes the line plus LF with writeAll, collects the answer
 * with readLine, repairs ill-formed UTF-8 and trims it. Any PipeError raised on the way becomes a
 * VpnServiceException carrying the user's sentence that messageFor picks.
 */
#include "service_client/service_exchange.hpp"

#include "keln/text.hpp"
#include "service_client/pipe_transport.hpp"
#include "service_client/service_messages.hpp"
#include "service_client/vpn_service_exception.hpp"

#include <array>

namespace keln {
namespace {

const char* messageFor(PipeFailure failure)
{
    switch (failure) {
    case PipeFailure::notRunning: return service_messages::notRunning;
    case PipeFailure::notResponding: return service_messages::notResponding;
    case PipeFailure::busy: return service_messages::busy;
    case PipeFailure::sendFailed: return service_messages::sendFailed;
    case PipeFailure::replyTooLong: return service_messages::corruptReply;
    }
    // Reached only for a value outside the listed enumerators; it falls back to the not-running
    // sentence.
    return service_messages::notRunning;
}

void writeAll(PipeChannel& channel, std::string_view bytes)
{
    while (!bytes.empty()) {
        const std::size_t written = channel.writeSome(bytes);
        // A write that moves no bytes counts as a broken pipe; without this check the loop would
        // spin forever.
        if (written == 0)
            throw PipeError(PipeFailure::sendFailed, "write failed");
        bytes.remove_prefix(written);
    }
}

std::string readLine(PipeChannel& channel)
{
    std::string reply;
    std::array<char, 8192> buffer;
    for (;;) {
        const std::size_t got = channel.readSome(buffer.data(), buffer.size());
        if (got == 0)
            break;
        const std::string_view chunk(buffer.data(), got);
        // Checked before appending, so the reply never grows past maxServiceReplyBytes: with 16
        // MiB already held, any further chunk throws.
        if (reply.size() + got > maxServiceReplyBytes)
            throw PipeError(PipeFailure::replyTooLong, "reply too long");
        reply.append(chunk);
        // Stops at the first chunk that holds a LF; any bytes after the LF in that same chunk stay
        // in the reply.
        if (chunk.find('\n') != std::string_view::npos)
            break;
    }
    return reply;
}

} // namespace

std::string exchangeServiceLine(PipeTransport& transport, std::string_view line)
{
    try {
        const auto channel = transport.open();
        std::string request(line);
        request += '\n';
        writeAll(*channel, request);
        const std::string reply = text::repairUtf8(readLine(*channel));
        return std::string(text::trim(reply));
    } catch (const PipeError& error) {
        throw VpnServiceException(messageFor(error.failure()));
    }
}

} // namespace keln
