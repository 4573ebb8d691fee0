#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace keln {

enum class VlessSecurity { none, tls, reality };

// The engine word, equal to the value name.
std::string_view name(VlessSecurity security);
// "VlessSecurity.tls"
std::string toString(VlessSecurity security);
// Absent or empty gives `none`; "xtls" is read as `tls`. Throws
// ConfigParseException naming the value as written.
VlessSecurity parseVlessSecurity(std::optional<std::string_view> value);

} // namespace keln
