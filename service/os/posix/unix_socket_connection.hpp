/*
 * One accepted Unix socket client, read and written with time-outs, which also keeps the
 * connecting process's id and a pidfd for peerExecutable.
 */
#pragma once
#include "../../src/pipe_connection.hpp"

#include <sys/types.h>

namespace keln::service::posix {

class UnixSocketConnection : public PipeConnection {
public:
    explicit UnixSocketConnection(int fd);
    ~UnixSocketConnection() override;
    UnixSocketConnection(const UnixSocketConnection&) = delete;
    UnixSocketConnection& operator=(const UnixSocketConnection&) = delete;

    ReadResult read(std::string& buffer, std::size_t limit, std::chrono::milliseconds timeout) override;
    void write(std::string_view bytes, std::chrono::milliseconds timeout) override;
    std::optional<FileIdentity> peerExecutable() override;

private:
    int _fd;
    // Stays 0 when the kernel gave no credentials.
    pid_t _pid = 0;
    // Stays -1 when neither SO_PEERPIDFD nor pidfd_open gave a descriptor.
    int _pidfd = -1; // the process that connected, held from acceptance
};

} // namespace keln::service::posix
