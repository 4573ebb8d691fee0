#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace keln::service {

struct OctetCounters {
    std::uint64_t received = 0;
    std::uint64_t sent = 0;
};

class InterfaceCounters {
public:
    virtual ~InterfaceCounters() = default;
    // The first interface whose alias or description equals `name`, ignoring
    // letter case; nothing when none does or the table cannot be read.
    virtual std::optional<OctetCounters> find(std::string_view name) = 0;
};

} // namespace keln::service
