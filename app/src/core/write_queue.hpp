#pragma once
// One store's writes, off the event loop, one after another in call order.
#include <QFuture>
#include <QThreadPool>

#include <functional>

namespace keln {

class WriteQueue {
public:
    WriteQueue();
    // Lets queued writes land before the store goes away.
    ~WriteQueue();
    WriteQueue(const WriteQueue&) = delete;
    WriteQueue& operator=(const WriteQueue&) = delete;

    // The future fails with whatever the job throws.
    QFuture<void> enqueue(std::function<void()> job);

private:
    QThreadPool _pool;
};

} // namespace keln
