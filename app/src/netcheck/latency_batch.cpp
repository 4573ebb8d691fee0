/*
 * Measures a list of targets on a small pool of threads that share one queue and one result map,
 * both guarded by a single mutex.
 */
#include "netcheck/latency_batch.hpp"

#include <algorithm>
#include <deque>
#include <mutex>
#include <thread>

namespace keln {

std::map<std::string, int> LatencyBatch::run(const std::vector<Target>& targets, const Measure& measure)
{
    std::map<std::string, int> results;
    if (targets.empty())
        return results;
    std::deque<Target> queue(targets.begin(), targets.end());
    std::mutex lock;
    // Each worker pops targets until the queue is empty; the measurement runs unlocked so workers
    // overlap, and only the map write takes the lock again.
    auto worker = [&] {
        for (;;) {
            Target target;
            {
                std::lock_guard guard(lock);
                if (queue.empty())
                    return;
                target = std::move(queue.front());
                queue.pop_front();
            }
            const int value = measure(target);
            std::lock_guard guard(lock);
            results[target.key()] = value;
        }
    };
    // One worker per target up to maxWorkers: 20 targets start 6 threads, 2 targets start 2.
    const auto count = std::clamp<std::size_t>(targets.size(), 1, maxWorkers);
    std::vector<std::jthread> workers;
    workers.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        workers.emplace_back(worker);
    // Destroying the jthreads joins each one, so results is complete before it is returned.
    workers.clear();
    return results;
}

} // namespace keln
