#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace keln {

// The request line: the command, then a space and the standard Base64 of the
// payload's UTF-8 when a payload is given.
std::string serviceRequestLine(std::string_view command, const std::optional<std::string>& payload);

// The body of a trimmed reply: "" for "OK", the decoded text of "OK " + Base64.
// Throws VpnServiceException with the service's message for "ERR ", and with
// the client's own sentence for anything malformed.
std::string decodeServiceReply(std::string_view reply);

} // namespace keln
