#pragma once
#include <cstdint>

namespace keln::service {

// Which file a path or a running program really is (volume and file number),
// independent of the name it was reached by.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t file = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

} // namespace keln::service
