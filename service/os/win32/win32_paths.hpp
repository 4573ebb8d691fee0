#pragma once
#include <filesystem>

namespace keln::service::win32 {

std::filesystem::path programDirectory();
// The common application data folder + "KELN VPN" (created when missing), or
// in console mode KELN_SERVICE_DATA_DIR when set.
std::filesystem::path dataDirectory(bool console);

} // namespace keln::service::win32
