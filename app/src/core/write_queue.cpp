/*
 * Runs jobs one at a time on a private pool of one thread, handing back a future per job; the
 * destructor blocks until every queued job has run.
 */
#include "core/write_queue.hpp"

#include <QPromise>

#include <memory>

namespace keln {

WriteQueue::WriteQueue()
{
    _pool.setMaxThreadCount(1);
}

WriteQueue::~WriteQueue()
{
    _pool.waitForDone();
}

QFuture<void> WriteQueue::enqueue(std::function<void()> job)
{
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    promise->start();
    _pool.start([promise, job = std::move(job)] {
        try {
            job();
        } catch (...) {
            // finish() follows the catch, so the future always completes, failing with the job's
            // exception when it threw.
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}

} // namespace keln
