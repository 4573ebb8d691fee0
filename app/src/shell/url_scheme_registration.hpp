#pragma once
#include <filesystem>

namespace keln {

// Makes the system hand "kelnvpn://" links of the current user to `program`.
// Rewritten at every start so it follows the program when it moves; failures
// leave the scheme unregistered and are not reported.
void registerUrlScheme(const std::filesystem::path& program);

} // namespace keln
