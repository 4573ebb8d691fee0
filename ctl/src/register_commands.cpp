/*
 * Registers every command group on one CommandLine. The profile, subscription and probe groups are
 * always built; the other groups are built only when KELN_CTL_APP_COMMANDS is defined.
 */
#include "register_commands.hpp"

#include "probe_commands.hpp"
#include "profile_commands.hpp"
#include "subscription_commands.hpp"
#ifdef KELN_CTL_APP_COMMANDS
#include "account_commands.hpp"
#include "billing_commands.hpp"
#include "health_commands.hpp"
#include "secure_commands.hpp"
#include "update_commands.hpp"
#include "service_commands.hpp"
#include "store_commands.hpp"
#include "up_command.hpp"
#endif

namespace keln::ctl {

void registerCommands(CommandLine& commandLine)
{
    // The order of these calls fixes the order of the groups in the dispatcher's command list.
    addProfileCommands(commandLine);
    addSubscriptionCommands(commandLine);
    addProbeCommands(commandLine);
#ifdef KELN_CTL_APP_COMMANDS
    addHealthCommands(commandLine);
    addServiceCommands(commandLine);
    addUpCommand(commandLine);
    addStoreCommands(commandLine);
    addSecureCommands(commandLine);
    addUpdateCommands(commandLine);
    addAccountCommands(commandLine);
    addBillingCommands(commandLine);
#endif
}

} // namespace keln::ctl
