#pragma once
// Measures many servers with a bounded number of workers, so a long location
// list never opens dozens of processes or sockets at once.
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace keln {

class LatencyBatch {
public:
    struct Target {
        std::string host;
        int port = 0;
        bool tcp = false; // TCP connect time instead of an ICMP echo

        std::string key() const { return host + ":" + std::to_string(port); }
    };
    using Measure = std::function<int(const Target&)>;

    static constexpr std::size_t maxWorkers = 6;

    // Blocks until every target is measured; equal keys are measured each
    // time and the last finished measurement stays.
    static std::map<std::string, int> run(const std::vector<Target>& targets, const Measure& measure);
};

} // namespace keln
