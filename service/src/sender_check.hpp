#pragma once
#include "peer_identity.hpp"
#include "pipe_connection.hpp"
#include "service_paths.hpp"

#include <optional>

namespace keln::service {

// Requests are accepted only from the installed clients: the host program and
// the command-line client in the service's own folder, compared by file
// identity so that a copy or a look-alike name does not pass. The process is
// looked at when it is accepted and again when its request has arrived, so
// that one that connects and then becomes (or hands its connection to)
// something else is refused.
class SenderCheck {
public:
    struct Admission {
        std::optional<FileIdentity> executable; // nothing when any client is trusted
    };

    SenderCheck(const ServicePaths& paths, PeerIdentity& identity, bool trustAnyClient);
    // Right after acceptance; nothing for a sender to refuse at once.
    std::optional<Admission> admit(PipeConnection& connection);
    // Once the request has arrived: the admitted process still runs the program it ran then.
    bool confirm(PipeConnection& connection, const Admission& admission);

private:
    const ServicePaths& _paths;
    PeerIdentity& _identity;
    bool _trustAnyClient;
};

} // namespace keln::service
