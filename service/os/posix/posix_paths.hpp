#pragma once
#include <filesystem>

namespace keln::service::posix {

// The folder of the running executable.
std::filesystem::path programDirectory();
// The data folder, created owner-only when missing.
std::filesystem::path dataDirectory(bool console);

inline constexpr const char* defaultEndpoint = "/run/kelnvpn/KelnVpnService.sock";

} // namespace keln::service::posix
