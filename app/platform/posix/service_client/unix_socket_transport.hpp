#pragma once
// The service's endpoint on Linux: a Unix stream socket. The server must be
// one of the trusted accounts, seen through the peer credentials.
#include "service_client/pipe_transport.hpp"

#include <string>
#include <sys/types.h>
#include <vector>

namespace keln {

class UnixSocketTransport : public PipeTransport {
public:
    // Trusts root and the current user, as the service runs as either.
    explicit UnixSocketTransport(std::string path);
    UnixSocketTransport(std::string path, std::vector<uid_t> trustedUids);

    std::unique_ptr<PipeChannel> open() override;

private:
    std::string _path;
    std::vector<uid_t> _trustedUids;
};

} // namespace keln
