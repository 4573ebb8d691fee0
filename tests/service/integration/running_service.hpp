#pragma once
// The real KelnVpnService in console mode, run from a folder of its own that
// holds it and the stand-in engines, as an install folder would.
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace keln::service::test {

// Set in a test program that has started itself again in a network
// namespace of its own: the services it runs share that namespace.
inline constexpr const char* privateNetworkMarker = "KELN_TEST_PRIVATE_NETWORK";

struct ServiceFolder {
    bool singbox = true;
    bool xray = true;
    bool trustAnyClient = false;
    // Runs the service in this named network namespace (root only).
    // Otherwise a service run as root gets one of its own, since it lifts the
    // kill switch's block at start and on every DISCONNECT, unless the test
    // is in one of its own already (privateNetworkMarker). Without root it
    // can change no firewall.
    std::string networkNamespace;
    // The group the service gives its engines (KELN_ENGINE_GID), when not empty.
    std::string engineGroup;
    // More NAME=value entries for the service's environment.
    std::vector<std::string> environment;
    // Placed beside the service under this name as a hard link of the test
    // program itself, so the test speaks as that installed client.
    std::string linkSelfAs;
    // Placed beside the service as a copy of the test program.
    std::string copySelfAs;
};

class RunningService {
public:
    explicit RunningService(const ServiceFolder& folder);
    ~RunningService();
    RunningService(const RunningService&) = delete;
    RunningService& operator=(const RunningService&) = delete;

    std::string request(const std::string& line) const;
    std::filesystem::path data() const { return _root / "data"; }
    std::filesystem::path root() const { return _root; }
    const std::string& endpoint() const { return _endpoint; }
    pid_t pid() const { return _pid; }

private:
    std::filesystem::path _root;
    std::string _endpoint;
    pid_t _pid = -1;
};

// Whether a process of that id (as written by a stand-in) still exists.
bool processAlive(const std::filesystem::path& pidFile);

} // namespace keln::service::test
