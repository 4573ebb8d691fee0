#pragma once
// The service's endpoint on Windows: the named pipe. The server process must
// run as LocalSystem, or as the current user when the service runs in a
// console for development.
#include "service_client/pipe_transport.hpp"

#include <string>

namespace keln {

class NamedPipeTransport : public PipeTransport {
public:
    enum class ServerTrust { systemOrCurrentUser, systemOnly };

    explicit NamedPipeTransport(std::wstring pipeName, ServerTrust trust = ServerTrust::systemOrCurrentUser);

    std::unique_ptr<PipeChannel> open() override;

private:
    std::wstring _pipeName;
    ServerTrust _trust;
};

// A pipe name as the endpoint variable gives it: a full "\\.\pipe\..." path is
// kept, a bare name is placed under "\\.\pipe\".
std::wstring pipePathFromEndpoint(const std::wstring& endpoint);

} // namespace keln
