#pragma once
#include "../../src/interface_counters.hpp"

#include <filesystem>

namespace keln::service::posix {

// Interfaces in /sys/class/net. An interface's name is its alias; Linux has
// no separate description, so the name is compared without regard to case,
// the lowest index winning when several match.
class PosixInterfaceCounters : public InterfaceCounters {
public:
    explicit PosixInterfaceCounters(std::filesystem::path root = "/sys/class/net") : _root(std::move(root)) {}
    std::optional<OctetCounters> find(std::string_view name) override;

private:
    std::filesystem::path _root;
};

} // namespace keln::service::posix
