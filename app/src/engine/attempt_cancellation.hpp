#pragma once
#include <functional>
#include <memory>

namespace keln {

// One-shot cancellation of a connection attempt. Long-running steps listen to
// it to stop early; the engine cancels it when the user disconnects or starts
// another connection.
class AttemptCancellation {
public:
    using Callback = std::function<void()>;
    using Unsubscribe = std::function<void()>;

    AttemptCancellation();
    AttemptCancellation(const AttemptCancellation&) = delete;
    AttemptCancellation& operator=(const AttemptCancellation&) = delete;

    // Idempotent: the first call runs every listener once, in registration order.
    void cancel();
    bool isCancelled() const;

    // On a cancelled token the callback runs at once. The returned function
    // removes exactly this callback; it stays safe to call after cancellation
    // and after the token is gone.
    Unsubscribe listen(Callback callback);

private:
    struct State;
    std::shared_ptr<State> _state;
};

} // namespace keln
