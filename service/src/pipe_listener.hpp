#pragma once
#include "pipe_connection.hpp"

#include <memory>

namespace keln::service {

// The service's endpoint, one client at a time.
class PipeListener {
public:
    virtual ~PipeListener() = default;
    // The next client; nothing when this pass failed (after its pause) or the
    // service is stopping.
    virtual std::unique_ptr<PipeConnection> accept() = 0;
    virtual bool stopped() const = 0;
};

} // namespace keln::service
