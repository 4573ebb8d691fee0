#pragma once
#include "command_line.hpp"

namespace keln::ctl {

// Every command group of kelnvpn-ctl, in the order --help lists them.
void registerCommands(CommandLine& commandLine);

} // namespace keln::ctl
