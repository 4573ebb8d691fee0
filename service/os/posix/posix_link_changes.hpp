#pragma once
#include "owned_fd.hpp"

namespace keln::service::posix {

// Whether the network's interfaces may have changed (one added, removed or
// renamed) since the last ask, so that a lookup among them can be kept until
// they have.
class LinkChanges {
public:
    virtual ~LinkChanges() = default;
    virtual bool changedSinceLastAsked() = 0;
};

// From the kernel's link notices on a routing socket, read without waiting.
// Without the socket every ask answers yes.
class NetlinkLinkChanges : public LinkChanges {
public:
    NetlinkLinkChanges();
    bool changedSinceLastAsked() override;

private:
    OwnedFd _socket;
};

} // namespace keln::service::posix
