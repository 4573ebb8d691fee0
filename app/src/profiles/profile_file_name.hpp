#pragma once
// How a profile's name becomes the stem of its file: characters Windows
// forbids become "_", device names and names ending in a dot are made safe,
// and a taken stem gets a number.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace keln {

// Stems stay well inside every file system's limit on one name, with room for
// the extension and the temporary suffix.
inline constexpr std::size_t maxProfileStemBytes = 180;
// A slug leaves room for the largest number a taken stem gets.
inline constexpr std::size_t maxProfileSlugBytes = maxProfileStemBytes - std::string_view(" (999)").size();

std::string profileSlug(std::string_view name);

// The slug itself when free, else the first free "slug (n)" for n = 2..999;
// nothing when all are taken.
std::optional<std::string> uniqueProfileStem(const std::string& slug,
                                             const std::function<bool(const std::string&)>& taken);

} // namespace keln
