#pragma once
#include "file_identity.hpp"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace keln::service {

// One client on the service's endpoint; closing (flush, disconnect) is the destructor.
class PipeConnection {
public:
    enum class ReadResult { data, timedOut, ended };

    virtual ~PipeConnection() = default;
    // Appends at most `limit` bytes to `buffer`.
    virtual ReadResult read(std::string& buffer, std::size_t limit, std::chrono::milliseconds timeout) = 0;
    virtual void write(std::string_view bytes, std::chrono::milliseconds timeout) = 0;
    // The executable file the process that connected runs now; nothing when
    // it cannot be told or that process has ended (the connection holds on to
    // the process from its acceptance, so its id cannot pass to another).
    virtual std::optional<FileIdentity> peerExecutable() = 0;
};

} // namespace keln::service
