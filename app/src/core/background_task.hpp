#pragma once
// Runs CPU-heavy work on the global thread pool, away from the event loop.
// Exceptions reach the future unchanged, so callers can catch the typed
// error (a ConfigParseException with its Russian message) from result() or
// onFailed().
#include <QFuture>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <type_traits>
#include <utility>

namespace keln {

template <typename Work>
auto runInBackground(Work work) -> QFuture<std::invoke_result_t<Work&>>
{
    using Result = std::invoke_result_t<Work&>;
    return QtConcurrent::run([work = std::move(work)](QPromise<Result>& promise) mutable {
        try {
            if constexpr (std::is_void_v<Result>)
                work();
            else
                promise.addResult(work());
        } catch (...) {
            promise.setException(std::current_exception());
        }
    });
}

} // namespace keln
