#pragma once
#include "../../src/interface_counters.hpp"
#include "owned_fd.hpp"
#include "posix_link_changes.hpp"

#include <filesystem>
#include <memory>
#include <string>

namespace keln::service::posix {

// Interfaces in /sys/class/net. An interface's name is its alias; Linux has
// no separate description, so the name is compared without regard to case,
// the lowest index winning when several match. The folder is listed again
// only when `changes` says the interfaces may have changed: /sys/class/net
// shows the network of whoever mounted sysfs, which for the installed service
// is its own.
class PosixInterfaceCounters : public InterfaceCounters {
public:
    explicit PosixInterfaceCounters(std::filesystem::path root = "/sys/class/net",
                                    std::unique_ptr<LinkChanges> changes = std::make_unique<NetlinkLinkChanges>());
    std::optional<OctetCounters> find(std::string_view name) override;

private:
    // The counter files of the interface a name found, held open between asks.
    struct Found {
        OwnedFd received;
        OwnedFd sent;
    };
    // False when the folder could not be listed, so nothing is kept.
    bool lookUp(std::string_view name);

    std::filesystem::path _root;
    std::unique_ptr<LinkChanges> _changes;
    std::optional<std::string> _lookedUpName;
    std::optional<Found> _found;
};

} // namespace keln::service::posix
