/*
 * Lists the text form of each IPv6 address on the machine's non-loopback interfaces, read from
 * getifaddrs. Nothing is returned when the interface list cannot be read.
 */
#include "netcheck/ipv6_addresses.hpp"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace keln {

std::optional<std::vector<std::string>> Ipv6Addresses::list()
{
    ifaddrs* all = nullptr;
    if (::getifaddrs(&all) != 0)
        return std::nullopt;
    std::vector<std::string> addresses;
    for (const ifaddrs* i = all; i != nullptr; i = i->ifa_next) {
        // Entries with no address, other families and loopback interfaces are skipped; an address
        // inet_ntop cannot format is dropped.
        if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET6 || (i->ifa_flags & IFF_LOOPBACK) != 0)
            continue;
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(i->ifa_addr);
        char text[INET6_ADDRSTRLEN] = {};
        if (::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text) != nullptr)
            addresses.emplace_back(text);
    }
    ::freeifaddrs(all);
    return addresses;
}

} // namespace keln
