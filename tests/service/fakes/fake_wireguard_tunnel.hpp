/*
 * Scripted WireGuard tunnel for tests. Install and remove are logged in order in calls, and
 * present reports a settable flag. Install and dump return preset runs, and dump also counts its
 * calls.
 */
#pragma once
#include "wireguard_tunnel.hpp"

#include <string>
#include <vector>

namespace keln::service::test {

class FakeWireguardTunnel : public WireguardTunnel {
public:
    CapturedRun install(const std::filesystem::path& config) override
    {
        calls.push_back("install " + config.filename().string());
        return installRun;
    }
    bool present() override { return tunnelPresent; }
    void remove() override { calls.push_back("remove"); }
    CapturedRun dump() override
    {
        ++dumps;
        return dumpRun;
    }

    bool tunnelPresent = false;
    int dumps = 0;

    CapturedRun installRun{true, 0, {}};
    CapturedRun dumpRun{true, 1, {}};
    std::vector<std::string> calls;
};

} // namespace keln::service::test
