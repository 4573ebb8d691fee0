#pragma once
#include "peer_identity.hpp"
#include "pipe_connection.hpp"
#include "service_paths.hpp"

namespace keln::service {

// Requests are accepted only from the installed clients: the host program and
// the command-line client in the service's own folder, compared by file
// identity so that a copy or a look-alike name does not pass.
class SenderCheck {
public:
    SenderCheck(const ServicePaths& paths, PeerIdentity& identity, bool trustAnyClient);
    bool trusts(PipeConnection& connection);

private:
    const ServicePaths& _paths;
    PeerIdentity& _identity;
    bool _trustAnyClient;
};

} // namespace keln::service
