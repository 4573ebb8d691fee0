#pragma once
#include "command_line.hpp"

namespace keln::ctl {

// profile, document, xray, connect-line: what the application would make of
// a WireGuard file or a link, without a service.
void addProfileCommands(CommandLine& commandLine);

} // namespace keln::ctl
