#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace keln {

// The page the shell shows.
enum class AppSection { home, locations, favorites, statistics, subscription, security, connections, settings, support };

// "home"
std::string_view name(AppSection section);
// "AppSection.home"
std::string toString(AppSection section);
std::optional<AppSection> appSectionNamed(std::string_view name);

} // namespace keln
