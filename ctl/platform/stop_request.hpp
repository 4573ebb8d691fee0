#pragma once
// Ctrl+C and the system's request to stop, delivered on the event loop.
#include <QObject>

#include <functional>
#include <memory>

namespace keln::ctl {

// Runs `onStop` on the calling thread's event loop at each request for as
// long as the returned watch lives; one watch at a time.
std::unique_ptr<QObject> watchStopRequests(std::function<void()> onStop);

} // namespace keln::ctl
