#pragma once
#include "../../src/captured_run.hpp"

#include <string>
#include <vector>

namespace keln::service::posix {

// Runs a helper to its end with standard output and error captured, no
// standard input, in its own process group. A helper still busy after 60 s is
// ended and reported with the still-running code 259.
CapturedRun runCaptured(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnvironment = {});

} // namespace keln::service::posix
