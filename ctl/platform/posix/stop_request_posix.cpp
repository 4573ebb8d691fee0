#include "platform/stop_request.hpp"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace keln::ctl {
namespace {

int stopPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    (void)!::write(stopPipe[1], &byte, 1);
}

} // namespace

void watchStopRequests(std::function<void()> onStop)
{
    if (::pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    // A signal only writes a byte; the event loop does the work.
    auto* notifier = new QSocketNotifier(stopPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [onStop = std::move(onStop)] {
        char buffer[16];
        while (::read(stopPipe[0], buffer, sizeof buffer) > 0) {
        }
        onStop();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

} // namespace keln::ctl
