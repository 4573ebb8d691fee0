#pragma once
// The service's endpoint on Windows: the named pipe. The server process must
// run as LocalSystem; a server of the current user (the service in a console,
// for development and tests) is believed only when KELN_TRUST_USER_SERVICE is
// "1", which the installed program never sets: otherwise any program of the
// user that took the pipe name first could report a tunnel that is not there.
#include "service_client/pipe_transport.hpp"

#include <string>

namespace keln {

class NamedPipeTransport : public PipeTransport {
public:
    enum class ServerTrust { systemOrCurrentUser, systemOnly };

    NamedPipeTransport(std::wstring pipeName, ServerTrust trust);

    std::unique_ptr<PipeChannel> open() override;

private:
    std::wstring _pipeName;
    ServerTrust _trust;
};

// A pipe name as the endpoint variable gives it: a full "\\.\pipe\..." path is
// kept, a bare name is placed under "\\.\pipe\".
std::wstring pipePathFromEndpoint(const std::wstring& endpoint);

} // namespace keln
