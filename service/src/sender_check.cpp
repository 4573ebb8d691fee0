#include "sender_check.hpp"

namespace keln::service {

SenderCheck::SenderCheck(const ServicePaths& paths, PeerIdentity& identity, bool trustAnyClient)
    : _paths(paths), _identity(identity), _trustAnyClient(trustAnyClient)
{
}

bool SenderCheck::trusts(PipeConnection& connection)
{
    if (_trustAnyClient)
        return true;
    const auto peer = connection.peerExecutable();
    if (!peer)
        return false;
    // Looked up on every request: an update may have replaced the clients.
    for (const char* client : {"kelnvpn", "kelnvpn-ctl"}) {
        const auto trusted = _identity.fileIdentity(_paths.program(client));
        if (trusted && *trusted == *peer)
            return true;
    }
    return false;
}

} // namespace keln::service
