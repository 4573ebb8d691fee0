#include "netcheck/ping_command.hpp"

#include <unistd.h>

namespace keln {

std::optional<std::string> PingCommand::program()
{
    // Fixed system folders only: a search path can be changed by anyone who
    // controls the environment.
    for (const char* path : {"/usr/bin/ping", "/bin/ping", "/usr/sbin/ping", "/sbin/ping"})
        if (::access(path, X_OK) == 0)
            return std::string(path);
    return std::nullopt;
}

std::vector<std::string> PingCommand::arguments(std::string_view host)
{
    // iputils: numeric output, one echo, 1.5 s reply wait.
    return {"-n", "-c", "1", "-W", "1.5", std::string(host)};
}

std::string PingCommand::decodeOutput(std::string_view bytes)
{
    return std::string(bytes);
}

} // namespace keln
