// The POSIX side of what main needs: the OS services, the endpoint and life
// under systemd.
#include "../service_platform.hpp"

#include "posix_clock.hpp"
#include "posix_firewall.hpp"
#include "posix_interface_counters.hpp"
#include "posix_paths.hpp"
#include "posix_peer_identity.hpp"
#include "posix_process_launcher.hpp"
#include "posix_protected_files.hpp"
#include "posix_wireguard_tunnel.hpp"
#include "systemd_unit.hpp"
#include "unix_socket_listener.hpp"

#include <cstdlib>

namespace keln::service::platform {

// The mode changes only the data folder, which may be overridden in console mode, and which engine
// group is used.
OsServices makeOsServices(RunMode mode)
{
    OsServices os;
    os.paths.programDirectory = posix::programDirectory();
    os.paths.dataDirectory = posix::dataDirectory(mode == RunMode::console);
    os.dataFolder = std::make_unique<posix::PosixDataFolder>(os.paths.dataDirectory);
    // Prepared before any of the services below that write into it are made.
    os.dataFolder->prepare();
    // One group goes to both the launcher, which starts engines under it, and the firewall, which
    // lets that group's traffic out while blocking; the two must match.
    const auto engineGroup = posix::engineGroup(mode == RunMode::console);
    os.processes = std::make_unique<posix::PosixProcessLauncher>(engineGroup);
    os.files = std::make_unique<posix::PosixProtectedFiles>();
    os.wireguard = std::make_unique<posix::PosixWireguardTunnel>(os.paths.dataFile("keln.conf"));
    os.firewall = std::make_unique<posix::PosixFirewall>(os.paths, engineGroup);
    os.counters = std::make_unique<posix::PosixInterfaceCounters>();
    os.peers = std::make_unique<posix::PosixPeerIdentity>();
    os.clock = std::make_unique<posix::PosixClock>();
    return os;
}

std::string consoleEndpoint()
{
    const char* endpoint = std::getenv("KELN_SERVICE_ENDPOINT");
    // An unset or empty variable gives the default socket path.
    return endpoint && *endpoint ? endpoint : posix::defaultEndpoint;
}

std::unique_ptr<PipeListener> makeConsoleListener(const std::string& endpoint)
{
    // Mode 0600 leaves the socket to its owner.
    return std::make_unique<posix::UnixSocketListener>(endpoint, 0600, nullptr);
}

void liftBlockBeforeUninstall()
{
    // lift only deletes the table, so the fixed installed data folder and the absent engine group
    // have no effect here.
    ServicePaths paths{posix::programDirectory(), "/var/lib/kelnvpn"};
    posix::PosixFirewall(paths, std::nullopt).lift();
}

int installService(std::ostream& out) { return posix::SystemdUnit().install(out); }

int uninstallService(std::ostream& out) { return posix::SystemdUnit().uninstall(out); }

std::optional<int> runAsService() { return posix::SystemdUnit().runAsService(); }

} // namespace keln::service::platform
