#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace keln {

// An integer as configuration files write it: an optional sign, then decimal
// digits or hexadecimal digits after "0x". Nothing for any other text or a
// value outside 64 bits.
std::optional<std::int64_t> parseIntegerLiteral(std::string_view text);

} // namespace keln
