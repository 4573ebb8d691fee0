/*
 * Implements a one-shot cancellation token whose state lives in a shared State. Unsubscribe
 * functions hold only weak references, so they can outlive the token without harm. listen
 * registers a Listener, or runs the callback at once when already cancelled. cancel sets the flag
 * once, takes the whole listener list and calls each still-active callback outside the mutex.
 */
#include "engine/attempt_cancellation.hpp"

#include <mutex>
#include <vector>

namespace keln {

struct AttemptCancellation::State {
    struct Listener {
        Callback callback;
        // Cleared under the mutex, either by unsubscribe or when cancel claims the callback, so
        // each callback runs at most once.
        bool active = true;
    };

    std::mutex mutex;
    bool cancelled = false;
    std::vector<std::shared_ptr<Listener>> listeners;
};

AttemptCancellation::AttemptCancellation()
    : _state(std::make_shared<State>())
{
}

void AttemptCancellation::cancel()
{
    std::vector<std::shared_ptr<State::Listener>> snapshot;
    {
        std::lock_guard lock(_state->mutex);
        if (_state->cancelled)
            return;
        _state->cancelled = true;
        // Swapping empties the list, so a later listen sees cancelled and runs its callback
        // itself.
        snapshot.swap(_state->listeners);
    }
    // Callbacks run outside the lock: they may listen or unsubscribe. One that
    // was unsubscribed by an earlier callback is skipped, because its owner may
    // already be gone.
    for (const auto& listener : snapshot) {
        Callback callback;
        {
            std::lock_guard lock(_state->mutex);
            if (!listener->active)
                continue;
            listener->active = false;
            callback = std::move(listener->callback);
        }
        callback();
    }
}

bool AttemptCancellation::isCancelled() const
{
    std::lock_guard lock(_state->mutex);
    return _state->cancelled;
}

AttemptCancellation::Unsubscribe AttemptCancellation::listen(Callback callback)
{
    std::unique_lock lock(_state->mutex);
    if (_state->cancelled) {
        // The lock is released first so the callback may use the token again without deadlocking.
        lock.unlock();
        callback();
        return [] {};
    }
    auto listener = std::make_shared<State::Listener>(State::Listener{std::move(callback)});
    _state->listeners.push_back(listener);
    return [weakState = std::weak_ptr<State>(_state), weakListener = std::weak_ptr<State::Listener>(listener)] {
        const auto state = weakState.lock();
        const auto listener = weakListener.lock();
        if (!state || !listener)
            return;
        std::lock_guard lock(state->mutex);
        listener->active = false;
        listener->callback = nullptr;
        // After cancel the list is already empty, so the erase finds nothing; the cleared active
        // flag is what stops the snapshot entry.
        std::erase(state->listeners, listener);
    };
}

} // namespace keln
