#pragma once
#include "../../src/process_launcher.hpp"

#include <optional>
#include <sys/types.h>

namespace keln::service::posix {

// Engines run in their own process group and, when one is given, under the
// engine group the firewall lets through while it blocks.
class PosixProcessLauncher : public ProcessLauncher {
public:
    explicit PosixProcessLauncher(std::optional<gid_t> engineGroup) : _engineGroup(engineGroup) {}
    EngineStart startEngine(const std::filesystem::path& program, const std::filesystem::path& config,
                            const std::filesystem::path& logFile,
                            const std::filesystem::path& workDirectory) override;

private:
    std::optional<gid_t> _engineGroup;
};

} // namespace keln::service::posix
