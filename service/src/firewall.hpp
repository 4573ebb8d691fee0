#pragma once

namespace keln::service {

// The outbound block of the kill switch. Lifting runs every step whatever
// the firewall answers.
class Firewall {
public:
    virtual ~Firewall() = default;
    // True when blocking is in force afterwards.
    virtual bool engage() = 0;
    virtual void lift() = 0;
};

} // namespace keln::service
