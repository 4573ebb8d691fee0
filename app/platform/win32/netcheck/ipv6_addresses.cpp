/*
 * Lists the textual IPv6 unicast addresses of every non-loopback adapter. It gives an empty list
 * when the system reports no IPv6 data and none when the query fails.
 */
#include "netcheck/ipv6_addresses.hpp"

#include <vector>

#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>

namespace keln {

std::optional<std::vector<std::string>> Ipv6Addresses::list()
{
    const ULONG flags = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
    // Starts at 16 KiB. On ERROR_BUFFER_OVERFLOW, GetAdaptersAddresses writes the needed size back
    // into size, so the next try allocates that much.
    ULONG size = 16 * 1024;
    std::vector<unsigned char> buffer;
    ULONG status = ERROR_BUFFER_OVERFLOW;
    // Three tries cover adapters that appear between calls; a third overflow leaves a status that
    // is neither NO_ERROR nor ERROR_NO_DATA, so the result is none.
    for (int tries = 0; tries < 3 && status == ERROR_BUFFER_OVERFLOW; ++tries) {
        buffer.resize(size);
        status = ::GetAdaptersAddresses(AF_INET6, flags, nullptr,
                                        reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
    }
    // No adapter with IPv6 addresses is an answer, not a failure.
    if (status == ERROR_NO_DATA)
        return std::vector<std::string>{};
    if (status != NO_ERROR)
        return std::nullopt;
    std::vector<std::string> addresses;
    for (auto* a = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()); a != nullptr; a = a->Next) {
        if (a->IfType == IF_TYPE_SOFTWARE_LOOPBACK)
            continue;
        for (auto* u = a->FirstUnicastAddress; u != nullptr; u = u->Next) {
            const auto* sa = u->Address.lpSockaddr;
            if (sa == nullptr || sa->sa_family != AF_INET6)
                continue;
            const auto* v6 = reinterpret_cast<const sockaddr_in6*>(sa);
            char text[INET6_ADDRSTRLEN] = {};
            // Only sin6_addr is formatted, so a link-local address appears without its %zone
            // suffix, for example "fe80::1".
            if (::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text) != nullptr)
                addresses.emplace_back(text);
        }
    }
    return addresses;
}

} // namespace keln
