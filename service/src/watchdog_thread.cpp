/*
 * Runs the watchdog loop on its own thread and signals its end through a promise. This lets stop
 * wait with a time limit rather than block in a join, and detach a loop that overruns.
 */
#include "watchdog_thread.hpp"

#include <system_error>

namespace keln::service {

// Detaches rather than joins, because destroying a joinable std::thread terminates the program.
WatchdogThread::~WatchdogThread()
{
    if (_thread.joinable())
        _thread.detach();
}

bool WatchdogThread::start(std::function<void()> loop)
{
    std::promise<void> ended;
    auto future = ended.get_future();
    try {
        _thread = std::thread([loop = std::move(loop), ended = std::move(ended)]() mutable {
            loop();
            ended.set_value();
        });
    } catch (const std::system_error&) {
        return false;
    }
    _ended = std::move(future);
    return true;
}

bool WatchdogThread::stop(std::chrono::milliseconds cap)
{
    if (!_thread.joinable())
        return true;
    if (_ended.wait_for(cap) != std::future_status::ready) {
        _thread.detach();
        return false;
    }
    _thread.join();
    return true;
}

} // namespace keln::service
