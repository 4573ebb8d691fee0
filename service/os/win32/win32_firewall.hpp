#pragma once
#include "../../src/firewall.hpp"
#include "../../src/service_paths.hpp"

#include <string>
#include <vector>

namespace keln::service::win32 {

// The block through the Windows Firewall: outbound blocked for all profiles,
// the two engines allowed by program rules. netsh is run from the system
// folder, never found through the search order.
class Win32Firewall : public Firewall {
public:
    explicit Win32Firewall(ServicePaths paths) : _paths(std::move(paths)) {}
    bool engage() override;
    void lift() override;

    std::vector<std::wstring> engageCommands() const;
    static std::vector<std::wstring> liftCommands();

private:
    ServicePaths _paths;
};

} // namespace keln::service::win32
