#include "register_commands.hpp"

#include "profile_commands.hpp"
#include "subscription_commands.hpp"

namespace keln::ctl {

void registerCommands(CommandLine& commandLine)
{
    addProfileCommands(commandLine);
    addSubscriptionCommands(commandLine);
}

} // namespace keln::ctl
