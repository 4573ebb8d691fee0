/*
 * Checks how many measurements LatencyBatch::run lets run at once and how it keys the results.
 * Every measurement goes through a Gate, which blocks each call until the expected number of calls
 * are active together. The recorded peak therefore equals the expected width only when the batch
 * starts that many calls at once and no more.
 */
#include "netcheck/latency_batch.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace keln {
namespace {

// Each measurement waits until as many measurements run as the batch should
// allow at once (or every target has started), then records the peak.
class Gate {
public:
    Gate(std::size_t expectedConcurrent, std::size_t total)
        : _expected(expectedConcurrent)
        , _total(total)
    {
    }

    int measure(const LatencyBatch::Target& t)
    {
        std::unique_lock lock(_m);
        ++_active;
        ++_started;
        // Taken under the lock right after the count rises, so peak holds the largest number of
        // overlapping calls.
        peak = std::max(peak, _active);
        _cv.notify_all();
        // Bounded so that a batch with too few workers fails instead of hanging.
        _cv.wait_for(lock, std::chrono::seconds(10), [&] { return _active >= _expected || _started == _total; });
        --_active;
        // Returning the port lets the test match each result to its target.
        return t.port;
    }

    std::size_t peak = 0;

private:
    std::mutex _m;
    std::condition_variable _cv;
    std::size_t _expected;
    std::size_t _total;
    std::size_t _active = 0;
    std::size_t _started = 0;
};

TEST(LatencyBatch, TenTargetsRunSixAtATime)
{
    std::vector<LatencyBatch::Target> targets;
    for (int i = 0; i < 10; ++i) {
        std::string host = "h";
        host += std::to_string(i);
        targets.push_back({host, 1000 + i, true});
    }
    Gate gate(6, targets.size());
    const auto results = LatencyBatch::run(targets, [&](const auto& t) { return gate.measure(t); });
    EXPECT_EQ(gate.peak, 6u);
    ASSERT_EQ(results.size(), 10u);
    // Results are keyed host:port, here h3 with port 1003.
    EXPECT_EQ(results.at("h3:1003"), 1003);
}

TEST(LatencyBatch, TwoTargetsRunTogether)
{
    const std::vector<LatencyBatch::Target> targets = {{"a", 1, false}, {"b", 2, true}};
    Gate gate(2, targets.size());
    const auto results = LatencyBatch::run(targets, [&](const auto& t) { return gate.measure(t); });
    EXPECT_EQ(gate.peak, 2u);
    EXPECT_EQ(results, (std::map<std::string, int>{{"a:1", 1}, {"b:2", 2}}));
}

TEST(LatencyBatch, EmptyAndRepeatedTargets)
{
    int calls = 0;
    EXPECT_TRUE(LatencyBatch::run({}, [&](const auto&) { return ++calls; }).empty());
    EXPECT_EQ(calls, 0);
    const auto results = LatencyBatch::run({{"a", 1, true}, {"a", 1, true}}, [&](const auto&) { return 7; });
    // Two identical targets leave a single entry under a:1.
    EXPECT_EQ(results, (std::map<std::string, int>{{"a:1", 7}}));
}

} // namespace
} // namespace keln
