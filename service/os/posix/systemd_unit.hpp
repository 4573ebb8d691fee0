#pragma once
#include <optional>
#include <ostream>
#include <string>

namespace keln::service::posix {

// The service under systemd: "--install" writes and starts the unit,
// "--uninstall" stops and removes it, and a start by systemd runs the service
// entry. KELN_SYSTEMD_UNIT_DIR and KELN_SYSTEMCTL point elsewhere for tests
// and packaging.
class SystemdUnit {
public:
    SystemdUnit();
    int install(std::ostream& out);
    int uninstall(std::ostream& out);
    std::optional<int> runAsService();

    std::string unitText(const std::string& executable) const;

private:
    void systemctl(std::initializer_list<const char*> arguments) const;

    std::string _unitDirectory;
    std::string _systemctl;
};

} // namespace keln::service::posix
