/*
 * Records each engage and lift call in order; engage returns whatever engageWorks holds, so tests
 * can make it fail.
 */
#pragma once
#include "firewall.hpp"

#include <string>
#include <vector>

namespace keln::service::test {

class FakeFirewall : public Firewall {
public:
    bool engage() override
    {
        calls.push_back("engage");
        return engageWorks;
    }
    bool engageWorks = true;
    void lift() override { calls.push_back("lift"); }
    std::vector<std::string> calls;
};

} // namespace keln::service::test
