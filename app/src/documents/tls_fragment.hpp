#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace keln {

// How the TLS handshake is split. `auto` lets the engine try the concrete
// variants in turn; document builders treat it like `off`.
enum class TlsFragment { off, automatic, packet, record };

// "off", "auto", "packet", "record"
std::string_view name(TlsFragment fragment);
// "TlsFragment.auto"
std::string toString(TlsFragment fragment);
// The value of exactly that name, or nothing.
std::optional<TlsFragment> tlsFragmentNamed(std::string_view name);
// The value of exactly that name; `auto` when none matches.
TlsFragment tlsFragmentByName(std::string_view name);

} // namespace keln
