#pragma once
#include "command_line.hpp"

namespace keln::ctl {

// Payments: billing plans, billing orders, billing pay.
void addBillingCommands(CommandLine& commandLine);

} // namespace keln::ctl
