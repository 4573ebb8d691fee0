#pragma once
#include "command_line.hpp"

namespace keln::ctl {

// ping, version, status, log, disconnect, killswitch, connect: requests to
// the running service through the application's own service client.
void addServiceCommands(CommandLine& commandLine);

} // namespace keln::ctl
