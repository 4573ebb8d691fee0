#pragma once
#include <filesystem>

namespace keln {

// Starts `program` hidden ("--minimized") when the user signs in, or stops
// doing so. False when the entry could not be written or removed.
bool setStartupEntry(const std::filesystem::path& program, bool enabled);

} // namespace keln
