#include "posix_wireguard_tunnel.hpp"

#include "posix_captured_run.hpp"

#include <net/if.h>

namespace keln::service::posix {

namespace {
constexpr const char* wgQuick = "/usr/bin/wg-quick";
constexpr const char* wg = "/usr/bin/wg";
const std::vector<std::string> toolEnvironment = {"WG_QUICK_USERSPACE_IMPLEMENTATION=/usr/bin/wireguard-go",
                                                  "PATH=/usr/sbin:/usr/bin:/sbin:/bin"};
} // namespace

CapturedRun PosixWireguardTunnel::install(const std::filesystem::path& config)
{
    return runCaptured({wgQuick, "up", config.string()}, toolEnvironment);
}

// Asks this network namespace, which /sys/class/net need not show.
bool PosixWireguardTunnel::present() { return ::if_nametoindex("keln") != 0; }

void PosixWireguardTunnel::remove()
{
    // Every connect removes a tunnel; most of the time there is none, and the
    // tool's start is the dearest part of a connect.
    if (!present())
        return;
    // wg-quick undoes its routes and DNS by the file; without it the link
    // goes. Either fails harmlessly when there is no tunnel.
    std::error_code ec;
    if (std::filesystem::exists(_config, ec))
        runCaptured({wgQuick, "down", _config.string()}, toolEnvironment);
    else
        runCaptured({"/usr/sbin/ip", "link", "delete", "dev", "keln"}, toolEnvironment);
}

CapturedRun PosixWireguardTunnel::dump() { return runCaptured({wg, "show", "keln", "dump"}, toolEnvironment); }

} // namespace keln::service::posix
