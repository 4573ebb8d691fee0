#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace keln {

enum class RoutingMode { everything, ruDirect };

// The value name, as the settings keep it.
std::string_view name(RoutingMode mode);
// "RoutingMode.ruDirect"
std::string toString(RoutingMode mode);
// The label of the choice on the security screen.
std::string_view title(RoutingMode mode);
// The value of exactly that name, or nothing.
std::optional<RoutingMode> routingModeNamed(std::string_view name);

} // namespace keln
