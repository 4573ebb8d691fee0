#pragma once
#include "command_line.hpp"

namespace keln::ctl {

// The KELN ID account: account sign-in, status, devices, revoke, sign-out.
void addAccountCommands(CommandLine& commandLine);

} // namespace keln::ctl
