#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace keln {

enum class VlessTransport { tcp, xhttp, ws, grpc, http, httpupgrade, quic };

// The network word, equal to the value name.
std::string_view name(VlessTransport transport);
// "VlessTransport.ws"
std::string toString(VlessTransport transport);
// Absent gives `tcp`; "splithttp" is `xhttp`, "raw" and the empty text are
// `tcp`. Throws ConfigParseException naming the value as written.
VlessTransport parseVlessTransport(std::optional<std::string_view> value);

} // namespace keln
