#pragma once
#include "../../src/peer_identity.hpp"

#include <sys/types.h>

namespace keln::service::posix {

class PosixPeerIdentity : public PeerIdentity {
public:
    std::optional<FileIdentity> fileIdentity(const std::filesystem::path& path) override;
};

// The executable a process runs, through /proc/PID/exe.
std::optional<FileIdentity> processExecutable(pid_t pid);

} // namespace keln::service::posix
