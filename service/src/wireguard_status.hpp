#pragma once
#include "captured_run.hpp"

#include <string>

namespace keln::service {

// The status text of the WireGuard tunnel from a `wg show keln dump` run.
std::string wireguardStatusText(const CapturedRun& dump);

} // namespace keln::service
