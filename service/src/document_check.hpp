#pragma once
// Engine documents arrive from clients and run with the service's rights, so
// before one is written the service makes sure the engine will not write or
// serve files, will not accept connections from outside the machine, and (for
// WireGuard) will not run scripts.
#include <optional>
#include <string>
#include <string_view>

namespace keln::service {

enum class DocumentKind { singbox, xray, wireguard };

// The Russian reason the document is refused, or nothing when it may run.
std::optional<std::string> documentProblem(DocumentKind kind, std::string_view document);

} // namespace keln::service
