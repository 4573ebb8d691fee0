/*
 * Decides whether an address list holds one the code treats as global, and asks the system's list
 * for that. Each entry is lowercased on a copy before its prefix is tested.
 */
#include "netcheck/ipv6_addresses.hpp"

#include <string_view>

namespace keln {

bool Ipv6Addresses::anyGlobal(const std::vector<std::string>& addresses)
{
    for (auto address : addresses) {
        for (auto& c : address)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        const std::string_view a(address);
        // Skips empty entries, "fe80" link-local, "fc"/"fd" unique-local and exact "::1"; the
        // first other entry returns true.
        if (a.empty() || a.starts_with("fe80") || a.starts_with("fc") || a.starts_with("fd") || a == "::1")
            continue;
        return true;
    }
    return false;
}

bool Ipv6Addresses::hasGlobal()
{
    const auto addresses = list();
    // No list at all counts the same as no global address.
    return addresses && anyGlobal(*addresses);
}

} // namespace keln
