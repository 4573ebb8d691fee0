#pragma once
// What the commands on the application's own data share: the window's
// single-instance lock and waiting for the application's asynchronous work.
#include <QEventLoop>
#include <QFuture>
#include <QFutureWatcher>

#include <type_traits>

namespace keln::ctl {

inline constexpr const char* dataFolderUnusable = "Папка данных KELN VPN недоступна.";

// The window's own lock, held until the program ends, so that the window
// and a command never write the same files at once. Throws InputError with
// "Закройте KELN VPN и повторите команду." while the window runs.
void holdInstanceLock();

// Runs the event loop until the future is done; its result or exception.
template <typename T>
T awaitResult(QFuture<T> future)
{
    QFutureWatcher<T> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    if (!future.isFinished())
        loop.exec();
    if constexpr (std::is_void_v<T>)
        future.waitForFinished();
    else
        return future.result();
}

} // namespace keln::ctl
