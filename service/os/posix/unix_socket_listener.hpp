#pragma once
#include "../../src/pipe_listener.hpp"

#include <string>
#include <sys/types.h>

namespace keln::service::posix {

class StopSignal;

// The service's Unix socket. It is bound on first use and kept; a path held
// by another live server is never taken over.
class UnixSocketListener : public PipeListener {
public:
    UnixSocketListener(std::string path, mode_t mode, const StopSignal* stop);
    ~UnixSocketListener() override;
    UnixSocketListener(const UnixSocketListener&) = delete;
    UnixSocketListener& operator=(const UnixSocketListener&) = delete;

    std::unique_ptr<PipeConnection> accept() override;
    bool stopped() const override;

private:
    bool bind();
    void pause(int ms) const;

    std::string _path;
    mode_t _mode;
    const StopSignal* _stop;
    int _fd = -1;
};

} // namespace keln::service::posix
