#pragma once
// Lets the event-loop code be written as the sequence of steps it is: a
// function returning QFuture<T> may be a coroutine that `co_await`s other
// futures and timed pauses. It starts at once (like any asynchronous call)
// and always resumes on the application's event loop.
//
// Every wait names an owner: when the owner has been destroyed by the time
// the wait ends, the coroutine is not resumed but torn down (its locals are
// destroyed, no further line of it runs), so nothing touches a dead object.
// Whoever awaits its future then sees it abandoned.
#include <QCoreApplication>
#include <QFuture>
#include <QFutureWatcher>
#include <QPointer>
#include <QPromise>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <exception>
#include <stdexcept>
#include <utility>

namespace keln {

// The awaited work was cancelled without a result (its own owner went away).
class AbandonedError : public std::runtime_error {
public:
    AbandonedError() : std::runtime_error("abandoned") {}
};

namespace coroutine_detail {

class Resumer {
public:
    explicit Resumer(QObject* owner) : _owner(owner), _owned(owner != nullptr) {}

    void operator()(std::coroutine_handle<> handle) const
    {
        if (_owned && _owner.isNull())
            handle.destroy();
        else
            handle.resume();
    }

private:
    QPointer<QObject> _owner;
    bool _owned;
};

template <typename T>
class FutureAwaiter {
public:
    FutureAwaiter(QFuture<T> future, QObject* owner) : _future(std::move(future)), _resumer(owner) {}

    bool await_ready() const { return _future.isFinished(); }

    void await_suspend(std::coroutine_handle<> handle)
    {
        // A watcher rather than QFuture::then: a future keeps only one
        // continuation, but several coroutines may wait for the same one.
        auto* watcher = new QFutureWatcher<T>();
        QObject::connect(watcher, &QFutureWatcherBase::finished, QCoreApplication::instance(),
                         [watcher, handle, resumer = _resumer] {
                             watcher->deleteLater();
                             resumer(handle);
                         });
        watcher->setFuture(_future);
    }

    T await_resume()
    {
        if constexpr (std::is_void_v<T>) {
            _future.waitForFinished(); // rethrows the stored exception
            if (_future.isCanceled())
                throw AbandonedError();
        } else {
            if (_future.resultCount() == 0) {
                _future.waitForFinished();
                throw AbandonedError();
            }
            return _future.result();
        }
    }

private:
    QFuture<T> _future;
    Resumer _resumer;
};

class DelayAwaiter {
public:
    DelayAwaiter(std::chrono::milliseconds delay, QObject* owner) : _delay(delay), _resumer(owner) {}

    bool await_ready() const { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        QTimer::singleShot(_delay, QCoreApplication::instance(),
                           [handle, resumer = _resumer] { resumer(handle); });
    }
    void await_resume() const {}

private:
    std::chrono::milliseconds _delay;
    Resumer _resumer;
};

template <typename T>
struct PromiseBase {
    QPromise<T> promise;

    PromiseBase() { promise.start(); }
    QFuture<T> get_return_object() { return promise.future(); }
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_never final_suspend() noexcept { return {}; }
    void unhandled_exception()
    {
        promise.setException(std::current_exception());
        promise.finish();
    }
};

} // namespace coroutine_detail

// `co_await awaitOn(future, this)`: the future's value, or its exception.
template <typename T>
coroutine_detail::FutureAwaiter<T> awaitOn(QFuture<T> future, QObject* owner)
{
    return {std::move(future), owner};
}

// `co_await pause(700ms, this)`.
inline coroutine_detail::DelayAwaiter pause(std::chrono::milliseconds delay, QObject* owner)
{
    return {delay, owner};
}

// An already finished future.
template <typename T>
QFuture<T> readyFuture(T value)
{
    QPromise<T> promise;
    promise.start();
    promise.addResult(std::move(value));
    promise.finish();
    return promise.future();
}

inline QFuture<void> readyFuture()
{
    QPromise<void> promise;
    promise.start();
    promise.finish();
    return promise.future();
}

} // namespace keln

template <typename T, typename... Args>
struct std::coroutine_traits<QFuture<T>, Args...> {
    struct promise_type : keln::coroutine_detail::PromiseBase<T> {
        template <typename U>
        void return_value(U&& value)
        {
            this->promise.addResult(std::forward<U>(value));
            this->promise.finish();
        }
    };
};

template <typename... Args>
struct std::coroutine_traits<QFuture<void>, Args...> {
    struct promise_type : keln::coroutine_detail::PromiseBase<void> {
        void return_void() { this->promise.finish(); }
    };
};
