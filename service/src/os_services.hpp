/*
 * Bundles the operating system's implementations the service logic is built on, each owned here
 * through a unique pointer behind its abstract interface, with the paths held by value.
 */
#pragma once
#include "clock.hpp"
#include "data_folder.hpp"
#include "firewall.hpp"
#include "interface_counters.hpp"
#include "peer_identity.hpp"
#include "process_launcher.hpp"
#include "protected_files.hpp"
#include "service_paths.hpp"
#include "wireguard_tunnel.hpp"

#include <memory>

namespace keln::service {

// Everything the service logic needs from the operating system.
struct OsServices {
    ServicePaths paths;
    std::unique_ptr<DataFolder> dataFolder;
    std::unique_ptr<ProcessLauncher> processes;
    std::unique_ptr<ProtectedFiles> files;
    std::unique_ptr<WireguardTunnel> wireguard;
    std::unique_ptr<Firewall> firewall;
    std::unique_ptr<InterfaceCounters> counters;
    std::unique_ptr<PeerIdentity> peers;
    std::unique_ptr<Clock> clock;
};

} // namespace keln::service
