// The Windows side of what main needs.
#include "../service_platform.hpp"

#include "named_pipe_listener.hpp"
#include "wide.hpp"
#include "win32_clock.hpp"
#include "win32_firewall.hpp"
#include "win32_interface_counters.hpp"
#include "win32_paths.hpp"
#include "win32_peer_identity.hpp"
#include "win32_process_launcher.hpp"
#include "win32_protected_files.hpp"
#include "win32_service_control.hpp"
#include "win32_wireguard_tunnel.hpp"

#include <cstdlib>

namespace keln::service::platform {

namespace {
// Prefix of the local named-pipe namespace.
constexpr const char* pipePrefix = "\\\\.\\pipe\\";
}

OsServices makeOsServices(RunMode mode)
{
    OsServices os;
    os.paths.programDirectory = win32::programDirectory();
    // Only console mode honours the environment override of the data folder.
    auto data = win32::dataDirectory(mode == RunMode::console);
    os.paths.dataDirectory = data.path;
    // The path is copied into paths first, because the folder object takes the directory by move.
    os.dataFolder = std::make_unique<win32::Win32DataFolder>(std::move(data));
    // A folder planted or loosened before this start is repaired now.
    os.dataFolder->prepare();
    os.processes = std::make_unique<win32::Win32ProcessLauncher>();
    os.files = std::make_unique<win32::Win32ProtectedFiles>();
    // The tunnel and the firewall each keep their own copy of the paths, which they use to locate
    // helper programs.
    os.wireguard = std::make_unique<win32::Win32WireguardTunnel>(os.paths);
    os.firewall = std::make_unique<win32::Win32Firewall>(os.paths);
    os.counters = std::make_unique<win32::Win32InterfaceCounters>();
    os.peers = std::make_unique<win32::Win32PeerIdentity>();
    os.clock = std::make_unique<win32::Win32Clock>();
    return os;
}

std::string consoleEndpoint()
{
    const char* endpoint = std::getenv("KELN_SERVICE_ENDPOINT");
    std::string name = endpoint && *endpoint ? endpoint : "KelnVpnService";
    // A name that already carries the prefix is kept as it is. For example, "test" becomes
    // "\\.\pipe\test".
    return name.rfind(pipePrefix, 0) == 0 ? name : pipePrefix + name;
}

std::unique_ptr<PipeListener> makeConsoleListener(const std::string& endpoint)
{
    // No stop event is passed in console mode.
    return std::make_unique<win32::NamedPipeListener>(win32::widen(endpoint), nullptr);
}

void liftBlockBeforeUninstall()
{
    // lift runs the static command list and uses no paths, so an empty data folder is enough here.
    ServicePaths paths{win32::programDirectory(), {}};
    win32::Win32Firewall(paths).lift();
}

int installService(std::ostream& out) { return win32::installService(out); }

int uninstallService(std::ostream& out) { return win32::uninstallService(out); }

std::optional<int> runAsService() { return win32::runServiceDispatcher(); }

} // namespace keln::service::platform
