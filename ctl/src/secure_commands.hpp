#pragma once
#include "command_line.hpp"

namespace keln::ctl {

// Commands on the protected values: secure check.
void addSecureCommands(CommandLine& commandLine);

} // namespace keln::ctl
