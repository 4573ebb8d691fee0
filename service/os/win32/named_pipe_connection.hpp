#pragma once
#include "../../src/pipe_connection.hpp"
#include "handle.hpp"

namespace keln::service::win32 {

// One connected pipe instance; overlapped reads and writes with time-outs.
// Closing flushes, disconnects and closes the instance.
class NamedPipeConnection : public PipeConnection {
public:
    explicit NamedPipeConnection(Handle pipe);
    ~NamedPipeConnection() override;

    ReadResult read(std::string& buffer, std::size_t limit, std::chrono::milliseconds timeout) override;
    void write(std::string_view bytes, std::chrono::milliseconds timeout) override;
    std::optional<FileIdentity> peerExecutable() override;

private:
    Handle _pipe;
    Handle _peer; // the process that connected, held from acceptance
};

} // namespace keln::service::win32
