#pragma once
#include <cstdint>
#include <string>

namespace keln::service {

// The outcome of a hidden helper program run to its end.
struct CapturedRun {
    bool started = false;
    std::uint32_t exitCode = 0;
    std::string output; // standard output and error, as bytes
};

} // namespace keln::service
