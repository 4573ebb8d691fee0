#pragma once
// Questions about the network outside the tunnel, answered without the
// service: server latency, TCP reachability with its reason, the public
// address and whether a global IPv6 address exists. Nothing here throws for
// network trouble; failures are encoded in the results.
#include "deployment/deployment.hpp"
#include "netcheck/latency_batch.hpp"
#include "netcheck/reach_result.hpp"

#include <QFuture>
#include <QString>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace keln {

class NetworkProbe {
public:
    // Milliseconds, or -1 (no host, TCP failure), or -2 (any ICMP failure).
    static QFuture<int> latency(const QString& host, int port, bool tcp);
    // At most six measurements at once; keyed by "host:port".
    static QFuture<std::map<std::string, int>> measureAll(const std::vector<LatencyBatch::Target>& targets);
    static QFuture<ReachResult> inspectReach(const QString& host, int port);
    // Asks the deployment's services one after the other; needs the calling
    // thread's event loop.
    static QFuture<std::optional<QString>> publicIp(const Deployment& deployment = Deployment::current());
    static bool hasGlobalIpv6();

    // Blocking forms, for worker threads.
    static int latencyNow(const std::string& host, int port, bool tcp);
    static int _icmpLatency(const std::string& host);
    static int _tcpLatency(const std::string& host, int port);
};

} // namespace keln
