#pragma once
// Ctrl+C and the system's request to stop, delivered on the event loop.
#include <functional>

namespace keln::ctl {

// Runs `onStop` on the calling thread's event loop at each request, for as
// long as the process lives. Call once, with the event loop's thread.
void watchStopRequests(std::function<void()> onStop);

} // namespace keln::ctl
