#pragma once
#include "command_line.hpp"

namespace keln::ctl {

// The update check: update-check.
void addUpdateCommands(CommandLine& commandLine);

} // namespace keln::ctl
