/*
 * Runs the added steps one at a time, starting each only when the previous step's future
 * completes. _next marks the first step that has not yet succeeded, so calling run after a failure
 * resumes there. A step fails by throwing when called, by its future holding an exception, or by
 * being cancelled; each failure is logged and ends the run with failed set.
 */
#include "core/startup_steps.hpp"

#include <QDebug>
#include <QFutureWatcher>

namespace keln {

StartupSteps::StartupSteps(QObject* parent)
    : QObject(parent)
{
}

void StartupSteps::add(QString name, Step step)
{
    _steps.push_back({std::move(name), std::move(step)});
}

void StartupSteps::run()
{
    // Does nothing while a run is under way or once every step has succeeded.
    if (_running || finished())
        return;
    _running = true;
    _failed = false;
    emit changed();
    runNext();
}

void StartupSteps::runNext()
{
    // After the last step succeeds, the run ends without failure.
    if (finished()) {
        stop(false);
        return;
    }
    QFuture<void> work;
    try {
        work = _steps[_next].step();
    } catch (const std::exception& error) {
        qWarning().noquote() << "start-up step" << _steps[_next].name << "failed:" << error.what();
        stop(true);
        return;
    }
    // A watcher reports cancelled work as well, which a continuation would not.
    auto* watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcher<void>::finished, this, [this, watcher] {
        watcher->deleteLater();
        QFuture<void> done = watcher->future();
        // _next still points at this step, because it only advances on success.
        const QString& name = _steps[_next].name;
        try {
            // Rethrows an exception stored in the finished future.
            done.waitForFinished();
        } catch (const std::exception& error) {
            qWarning().noquote() << "start-up step" << name << "failed:" << error.what();
            stop(true);
            return;
        } catch (...) {
            qWarning().noquote() << "start-up step" << name << "failed";
            stop(true);
            return;
        }
        if (done.isCanceled()) {
            qWarning().noquote() << "start-up step" << name << "was cancelled";
            stop(true);
            return;
        }
        // Advancing only here is what lets a retry skip the steps that already succeeded.
        ++_next;
        runNext();
    });
    watcher->setFuture(work);
}

void StartupSteps::stop(bool failed)
{
    _running = false;
    _failed = failed;
    emit changed();
}

} // namespace keln
