/*
 * Builds request lines and reads replies of the service's line protocol. A request is a command,
 * optionally followed by Base64 of its payload. A reply is "OK", "OK " plus Base64, or "ERR " plus
 * a message.
 */
#include "service_client/service_reply.hpp"

#include "keln/base64.hpp"
#include "keln/text.hpp"
#include "service_client/service_messages.hpp"
#include "service_client/vpn_service_exception.hpp"

namespace keln {

std::string serviceRequestLine(std::string_view command, const std::optional<std::string>& payload)
{
    std::string line(command);
    if (payload) {
        line += ' ';
        line += base64::encode(*payload);
    }
    return line;
}

std::string decodeServiceReply(std::string_view reply)
{
    // The text after "ERR " is passed on unchanged as the message the user sees.
    if (reply.starts_with("ERR "))
        throw VpnServiceException(std::string(reply.substr(4)));
    if (reply == "OK")
        return {};
    if (reply.starts_with("OK ")) {
        const std::string_view body = text::trim(reply.substr(3));
        if (body.empty())
            return {};
        auto decoded = base64::decode(body);
        // Decoded bytes that are not valid UTF-8 are rejected as corrupt rather than repaired.
        if (!decoded || !text::isValidUtf8(*decoded))
            throw VpnServiceException(service_messages::corruptReply);
        return std::move(*decoded);
    }
    throw VpnServiceException(std::string(service_messages::unexpectedReplyPrefix) + std::string(reply));
}

} // namespace keln
