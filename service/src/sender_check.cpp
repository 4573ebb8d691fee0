/*
 * Admits a connection only when the connecting program is one of the service's own client
 * executables, compared by file identity rather than name; confirm later checks that the same
 * program is still on the other end.
 */
#include "sender_check.hpp"

namespace keln::service {

SenderCheck::SenderCheck(const ServicePaths& paths, PeerIdentity& identity, bool trustAnyClient)
    : _paths(paths), _identity(identity), _trustAnyClient(trustAnyClient)
{
}

std::optional<SenderCheck::Admission> SenderCheck::admit(PipeConnection& connection)
{
    if (_trustAnyClient)
        return Admission{};
    const auto peer = connection.peerExecutable();
    if (!peer)
        return std::nullopt;
    // Looked up on every connection: an update may have replaced the clients.
    for (const char* client : {"kelnvpn", "kelnvpn-ctl"}) {
        const auto trusted = _identity.fileIdentity(_paths.program(client));
        if (trusted && *trusted == *peer)
            return Admission{peer};
    }
    return std::nullopt;
}

bool SenderCheck::confirm(PipeConnection& connection, const Admission& admission)
{
    // An admission without an executable, as when any client is trusted, skips the recheck.
    return !admission.executable || connection.peerExecutable() == admission.executable;
}

} // namespace keln::service
