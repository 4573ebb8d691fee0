#pragma once
// Whether the machine has a global IPv6 address (decides whether the engine
// document enables IPv6).
#include <optional>
#include <string>
#include <vector>

namespace keln {

class Ipv6Addresses {
public:
    // Textual IPv6 addresses of the machine's interfaces, loopback left out;
    // none when the platform cannot list them. Implemented once per platform.
    static std::optional<std::vector<std::string>> list();

    // Link-local (fe80), unique-local (fc, fd) and ::1 do not count.
    static bool anyGlobal(const std::vector<std::string>& addresses);

    static bool hasGlobal();
};

} // namespace keln
