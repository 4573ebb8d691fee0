#pragma once
#include "engine_process.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>

namespace keln::service {

struct EngineStart {
    std::unique_ptr<EngineProcess> process; // empty when it could not be created
    std::uint32_t errorCode = 0;            // the system's reason then
};

class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    // Starts `program run -c config` hidden, in `workDirectory`, with standard
    // output and error going to `logFile` (emptied first).
    virtual EngineStart startEngine(const std::filesystem::path& program, const std::filesystem::path& config,
                                    const std::filesystem::path& logFile,
                                    const std::filesystem::path& workDirectory)
        = 0;
};

} // namespace keln::service
