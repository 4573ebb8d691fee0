#pragma once
#include "command_line.hpp"

namespace keln::ctl {

// up: connects a profile through the engine and holds the tunnel until
// Ctrl+C or SIGTERM.
void addUpCommand(CommandLine& commandLine);

} // namespace keln::ctl
