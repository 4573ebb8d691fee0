#pragma once
// Lets the event-loop code be written as the sequence of steps it is: a
// function returning QFuture<T> may be a coroutine that `co_await`s other
// futures and timed pauses. It starts at once (like any asynchronous call)
// and always resumes on the application's event loop.
//
// Every wait names an owner: when the owner is destroyed during the wait,
// the coroutine is torn down with it (its locals are destroyed, no further
// line of it runs), so nothing touches a dead object and nothing leaks.
// Whoever awaits its future then sees it abandoned.
#include <QCoreApplication>
#include <QFuture>
#include <QFutureWatcher>
#include <QPromise>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <exception>
#include <utility>
#include <stdexcept>
#include <utility>

namespace keln {

// The awaited work was cancelled without a result (its own owner went away).
class AbandonedError : public std::runtime_error {
public:
    AbandonedError() : std::runtime_error("abandoned") {}
};

namespace coroutine_detail {

// One suspended coroutine, owned by the object it works for: destroying the
// owner destroys the suspension and with it the coroutine's frame.
class Suspension : public QObject {
public:
    Suspension(std::coroutine_handle<> handle, QObject* owner) : QObject(owner), _handle(handle) {}
    ~Suspension() override
    {
        if (_handle)
            _handle.destroy();
    }

    void resume()
    {
        deleteLater();
        std::exchange(_handle, nullptr).resume();
    }

private:
    std::coroutine_handle<> _handle;
};

template <typename T>
class FutureAwaiter {
public:
    FutureAwaiter(QFuture<T> future, QObject* owner) : _future(std::move(future)), _owner(owner) {}

    bool await_ready() const { return _future.isFinished(); }

    void await_suspend(std::coroutine_handle<> handle)
    {
        auto* suspension = new Suspension(handle, _owner);
        // A watcher rather than QFuture::then: a future keeps only one
        // continuation, but several coroutines may wait for the same one.
        auto* watcher = new QFutureWatcher<T>(suspension);
        QObject::connect(watcher, &QFutureWatcherBase::finished, suspension, &Suspension::resume);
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
    QObject* _owner;
};

class DelayAwaiter {
public:
    DelayAwaiter(std::chrono::milliseconds delay, QObject* owner) : _delay(delay), _owner(owner) {}

    bool await_ready() const { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        auto* suspension = new Suspension(handle, _owner);
        QTimer::singleShot(_delay, suspension, &Suspension::resume);
    }
    void await_resume() const {}

private:
    std::chrono::milliseconds _delay;
    QObject* _owner;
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
