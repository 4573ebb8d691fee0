#pragma once
// Two private network namespaces joined by a veth pair (10.99.0.1 in the
// first, 10.99.0.2 in the second), so that firewall and interface tests never
// touch the machine's own network. Needs root.
#include <string>
#include <sys/types.h>
#include <vector>

namespace keln::service::test {

// Why such tests cannot run here, or empty when they can.
std::string namespacesUnavailable();

// Runs a shell command line; its standard output, or nothing when it failed.
bool shell(const std::string& command, std::string* output = nullptr);

class NetworkNamespaces {
public:
    NetworkNamespaces();
    ~NetworkNamespaces();
    NetworkNamespaces(const NetworkNamespaces&) = delete;
    NetworkNamespaces& operator=(const NetworkNamespaces&) = delete;

    const std::string& first() const { return _first; }
    const std::string& second() const { return _second; }
    // `ip netns exec NAME command`.
    bool run(const std::string& ns, const std::string& command, std::string* output = nullptr) const;
    // Whether a plain process (root, no engine group) in `ns` can open a TCP
    // connection to address:port within a second.
    bool plainConnect(const std::string& ns, const std::string& address, int port) const;
    // A TCP listener in `ns` that accepts and closes connections until the end.
    void listen(const std::string& ns, const std::string& address, int port);

private:
    std::string _first, _second;
    std::vector<pid_t> _listeners;
};

} // namespace keln::service::test
