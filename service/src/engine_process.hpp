#pragma once
#include <chrono>
#include <cstdint>
#include <optional>

namespace keln::service {

// A long-running engine started by the service.
class EngineProcess {
public:
    virtual ~EngineProcess() = default;
    // The exit code once the process has ended within `timeout`, else nothing.
    virtual std::optional<std::uint32_t> waitForExit(std::chrono::milliseconds timeout) = 0;
    // Ends the process (and what it started), waiting up to 5 s for it.
    virtual void terminate() = 0;
};

} // namespace keln::service
