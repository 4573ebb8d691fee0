#pragma once
#include <chrono>
#include <functional>
#include <future>
#include <thread>

namespace keln::service {

inline constexpr std::chrono::milliseconds watchdogPeriod{2000};
inline constexpr std::chrono::milliseconds watchdogStopLimit{3000};

// The watchdog's own thread. Its loop must keep alive whatever it uses (it
// may outlive a stop that stopped waiting for it).
class WatchdogThread {
public:
    WatchdogThread() = default;
    ~WatchdogThread();
    WatchdogThread(const WatchdogThread&) = delete;
    WatchdogThread& operator=(const WatchdogThread&) = delete;

    // False when the system would not start a thread; the service then runs
    // without a watchdog.
    bool start(std::function<void()> loop);
    // Waits up to `cap` for the loop to end; a loop still busy then (a slow
    // firewall command in a tick) is left to end on its own. True when it ended.
    bool stop(std::chrono::milliseconds cap);

private:
    std::thread _thread;
    std::future<void> _ended;
};

} // namespace keln::service
