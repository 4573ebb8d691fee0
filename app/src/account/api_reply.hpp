#pragma once
// The JSON of the maker's API replies. Like nlohmann's own parser, with one
// difference: a "balanceUnits" integer too large for 64 bits keeps its digits
// (as text) instead of becoming a double whose text form loses them.
#include <nlohmann/json.hpp>

#include <string_view>

namespace keln {

// The parsed value, or a discarded value when `text` is not JSON.
nlohmann::json parseApiReply(std::string_view text);

} // namespace keln
