#pragma once
#include "command_line.hpp"

namespace keln::ctl {

// subscription decode|fetch: what the application makes of a provider's list.
void addSubscriptionCommands(CommandLine& commandLine);

} // namespace keln::ctl
