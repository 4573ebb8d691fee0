#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace keln {

class PipeTransport;

// No reply of the service comes near this; a peer that keeps sending is cut off.
inline constexpr std::size_t maxServiceReplyBytes = 16 * 1024 * 1024;

// The blocking exchange: open, write the line with its LF, read until a chunk
// holding a LF or the end of the stream, close. Returns the reply decoded with
// ill-formed bytes replaced and trimmed. Throws VpnServiceException.
std::string exchangeServiceLine(PipeTransport& transport, std::string_view line);

} // namespace keln
