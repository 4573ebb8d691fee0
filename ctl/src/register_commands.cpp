#include "register_commands.hpp"

#include "profile_commands.hpp"
#ifdef KELN_CTL_SERVICE_COMMANDS
#include "service_commands.hpp"
#endif

namespace keln::ctl {

void registerCommands(CommandLine& commandLine)
{
    addProfileCommands(commandLine);
#ifdef KELN_CTL_SERVICE_COMMANDS
    addServiceCommands(commandLine);
#endif
}

} // namespace keln::ctl
