/*
 * Launcher that starts an engine from a config file in a given working folder, with its output
 * written to a log file.
 */
#pragma once
#include "../../src/process_launcher.hpp"

namespace keln::service::win32 {

class Win32ProcessLauncher : public ProcessLauncher {
public:
    EngineStart startEngine(const std::filesystem::path& program, const std::filesystem::path& config,
                            const std::filesystem::path& logFile,
                            const std::filesystem::path& workDirectory) override;
};

} // namespace keln::service::win32
