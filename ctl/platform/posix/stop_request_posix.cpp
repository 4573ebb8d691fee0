/*
 * Turns SIGINT and SIGTERM into calls on the event loop through a pipe. The signal handler writes
 * one byte, and a socket notifier on the read end drains the pipe and runs the callback. The pipe
 * and the handlers are file-level state, so there can be one watch at a time, and destroying it
 * undoes both.
 */
#include "platform/stop_request.hpp"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace keln::ctl {
namespace {

// Read end at 0, write end at 1, and -1 while no watch exists; it is file scope because a signal
// handler receives no context.
int stopPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    (void)!::write(stopPipe[1], &byte, 1);
}

// Puts the default handlers back and closes the pipe.
class StopWatch : public QSocketNotifier {
public:
    explicit StopWatch(int fd) : QSocketNotifier(fd, QSocketNotifier::Read) {}
    // The handlers are restored before the pipe closes, so a late signal cannot write into a
    // closed descriptor.
    ~StopWatch() override
    {
        ::signal(SIGINT, SIG_DFL);
        ::signal(SIGTERM, SIG_DFL);
        ::close(stopPipe[0]);
        ::close(stopPipe[1]);
        stopPipe[0] = stopPipe[1] = -1;
    }
};

} // namespace

std::unique_ptr<QObject> watchStopRequests(std::function<void()> onStop)
{
    // Non-blocking, so the handler's write never stalls and the drain loop below stops once the
    // pipe is empty. Close-on-exec keeps the ends out of programs started later.
    if (::pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return nullptr;
    // A signal only writes a byte; the event loop does the work.
    auto notifier = std::make_unique<StopWatch>(stopPipe[0]);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(), [onStop = std::move(onStop)] {
        char buffer[16];
        // Several signals that arrive before the loop runs are drained together and lead to one
        // onStop call.
        while (::read(stopPipe[0], buffer, sizeof buffer) > 0) {
        }
        onStop();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls interrupted by the signal resume instead of failing.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    return notifier;
}

} // namespace keln::ctl
