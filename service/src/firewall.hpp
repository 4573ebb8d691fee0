#pragma once

namespace keln::service {

// The outbound block of the kill switch. Both calls run every step whatever
// the firewall answers; the kill switch records what it asked for.
class Firewall {
public:
    virtual ~Firewall() = default;
    virtual void engage() = 0;
    virtual void lift() = 0;
};

} // namespace keln::service
