#pragma once
// Runs asynchronous operations strictly one after another: each starts when
// the previous one has ended, whatever its outcome, and its caller gets its
// own result or error.
#include "core/future_coroutine.hpp"

#include <QFuture>
#include <QObject>

#include <functional>

namespace keln {

class OperationChain {
public:
    // `owner` outlives the chain's waits (see future_coroutine.hpp).
    explicit OperationChain(QObject* owner) : _owner(owner) {}

    template <typename T>
    QFuture<T> run(std::function<QFuture<T>()> action)
    {
        QFuture<T> result = after(_tail, std::move(action), _owner);
        _tail = settled(result, _owner);
        return result;
    }

private:
    template <typename T>
    static QFuture<T> after(QFuture<void> previous, std::function<QFuture<T>()> action, QObject* owner)
    {
        co_await awaitOn(settled(previous, owner), owner);
        if constexpr (std::is_void_v<T>)
            co_await awaitOn(action(), owner);
        else
            co_return co_await awaitOn(action(), owner);
    }

    // Completes when `future` does, never with an error.
    template <typename T>
    static QFuture<void> settled(QFuture<T> future, QObject* owner)
    {
        try {
            co_await awaitOn(future, owner);
        } catch (...) {
        }
    }

    QObject* _owner;
    QFuture<void> _tail = readyFuture();
};

} // namespace keln
