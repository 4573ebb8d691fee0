#pragma once
// Runs the event loop until something has happened: a future finished or a
// condition holds. The deadline only keeps a broken build from hanging.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFuture>
#include <QFutureWatcher>
#include <QTimer>

#include <functional>

namespace keln::testing {

inline bool waitUntil(const std::function<bool()>& done, int deadlineMs = 20000)
{
    QDeadlineTimer deadline(deadlineMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

template <typename T>
bool waitFor(const QFuture<T>& future, int deadlineMs = 20000)
{
    return waitUntil([&] { return future.isFinished(); }, deadlineMs);
}

} // namespace keln::testing
