#include "register_commands.hpp"

#include "profile_commands.hpp"

namespace keln::ctl {

void registerCommands(CommandLine& commandLine)
{
    addProfileCommands(commandLine);
}

} // namespace keln::ctl
