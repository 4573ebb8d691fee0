#pragma once
#include "command_line.hpp"

namespace keln::ctl {

// probe: whether a server's TCP port can be reached from here, and why not.
void addProbeCommands(CommandLine& commandLine);

} // namespace keln::ctl
