#pragma once
#include "../../src/interface_counters.hpp"

#include <filesystem>

namespace keln::service::posix {

// Interfaces in /sys/class/net, in index order; the alias is the interface
// name, the description its ifalias.
class PosixInterfaceCounters : public InterfaceCounters {
public:
    explicit PosixInterfaceCounters(std::filesystem::path root = "/sys/class/net") : _root(std::move(root)) {}
    std::optional<OctetCounters> find(std::string_view name) override;

private:
    std::filesystem::path _root;
};

} // namespace keln::service::posix
