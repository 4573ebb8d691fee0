#include "platform/stop_request.hpp"

#include <QCoreApplication>
#include <QMetaObject>

#include <windows.h>

namespace keln::ctl {
namespace {

std::function<void()> stopHandler;

BOOL WINAPI onConsoleEvent(DWORD)
{
    // Called on a thread of the system's: hand the request to the event loop.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] { stopHandler(); }, Qt::QueuedConnection);
    return TRUE;
}

class StopWatch : public QObject {
public:
    ~StopWatch() override { ::SetConsoleCtrlHandler(onConsoleEvent, FALSE); }
};

} // namespace

std::unique_ptr<QObject> watchStopRequests(std::function<void()> onStop)
{
    stopHandler = std::move(onStop);
    ::SetConsoleCtrlHandler(onConsoleEvent, TRUE);
    return std::make_unique<StopWatch>();
}

} // namespace keln::ctl
