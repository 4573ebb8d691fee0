#pragma once
#include "command_line.hpp"

namespace keln::ctl {

// health: the tunnel health check against the configured endpoints.
void addHealthCommands(CommandLine& commandLine);

} // namespace keln::ctl
