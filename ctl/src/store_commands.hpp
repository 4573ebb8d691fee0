#pragma once
#include "command_line.hpp"

namespace keln::ctl {

// Commands on the application's own stores in the user's data folder:
// import, profiles, profiles remove, history, redact.
void addStoreCommands(CommandLine& commandLine);

} // namespace keln::ctl
