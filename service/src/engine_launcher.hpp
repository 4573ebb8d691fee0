#pragma once
#include "data_folder.hpp"
#include "process_launcher.hpp"
#include "protected_files.hpp"
#include "service_paths.hpp"
#include "service_state.hpp"
#include "wireguard_tunnel.hpp"

#include <string>
#include <string_view>

namespace keln::service {

// Writes the engine documents and starts and stops the engines. Every call
// runs under the command lock; start calls return the reply text.
class EngineLauncher {
public:
    EngineLauncher(ServiceState& state, const ServicePaths& paths, DataFolder& folder, ProcessLauncher& processes,
                   ProtectedFiles& files, WireguardTunnel& wireguard);

    std::string startSingbox(std::string_view config, bool withXray);
    std::string startXrayThenSingbox(std::string_view xrayConfig, std::string_view singboxConfig);
    std::string startWireguard(std::string_view config);
    void stopAllEngines();
    void stopSingbox();
    void stopXray();
    void removeTunnelService();

private:
    // The error reply of a failed protected write, or nothing. The engines'
    // logs follow each document into the folder this prepares.
    std::optional<std::string> writeDocument(std::string_view fileName, std::string_view bytes);

    ServiceState& _state;
    const ServicePaths& _paths;
    DataFolder& _folder;
    ProcessLauncher& _processes;
    ProtectedFiles& _files;
    WireguardTunnel& _wireguard;
};

} // namespace keln::service
