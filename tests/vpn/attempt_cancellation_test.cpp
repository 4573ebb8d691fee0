/*
 * Pins down AttemptCancellation's contract. On the first cancel, listeners run once each, in the
 * order they were registered. A listen after cancel runs at once. Each returned Unsubscribe may be
 * called twice, during cancel, or after the token is gone.
 */
#include <engine/attempt_cancellation.hpp>

#include <gtest/gtest.h>

#include <string>

using keln::AttemptCancellation;

TEST(AttemptCancellation, CancelRunsEachListenerOnceInRegistrationOrder)
{
    AttemptCancellation token;
    std::string calls;
    token.listen([&] { calls += 'a'; });
    token.listen([&] { calls += 'b'; });
    EXPECT_FALSE(token.isCancelled());
    token.cancel();
    // A second cancel must not rerun anything, so calls stays "ab".
    token.cancel();
    EXPECT_TRUE(token.isCancelled());
    EXPECT_EQ(calls, "ab");
}

TEST(AttemptCancellation, ListenAfterCancelRunsAtOnceAndItsUnsubscribeIsHarmless)
{
    AttemptCancellation token;
    token.cancel();
    int calls = 0;
    auto unsubscribe = token.listen([&] { ++calls; });
    EXPECT_EQ(calls, 1);
    unsubscribe();
    token.cancel();
    EXPECT_EQ(calls, 1);
}

TEST(AttemptCancellation, UnsubscribedListenerIsNotRun)
{
    AttemptCancellation token;
    std::string calls;
    auto removeA = token.listen([&] { calls += 'a'; });
    token.listen([&] { calls += 'b'; });
    removeA();
    // Calling the same Unsubscribe twice is allowed and removes nothing more.
    removeA();
    token.cancel();
    EXPECT_EQ(calls, "b");
}

TEST(AttemptCancellation, ListenersMayUnsubscribeDuringCancel)
{
    AttemptCancellation token;
    std::string calls;
    AttemptCancellation::Unsubscribe removeSelf;
    AttemptCancellation::Unsubscribe removeC;
    removeSelf = token.listen([&] {
        calls += 'a';
        removeSelf();
        removeC(); // c's owner is gone: it must not run any more
    });
    token.listen([&] { calls += 'b'; });
    removeC = token.listen([&] { calls += 'c'; });
    token.listen([&] {
        calls += 'd';
        token.listen([&] { calls += 'e'; }); // already cancelled: runs at once
    });
    token.cancel();
    // a removes c before c's turn, so c is skipped; e is added while cancelling and runs inside d,
    // giving "abde".
    EXPECT_EQ(calls, "abde");
}

TEST(AttemptCancellation, UnsubscribeOutlivesTheToken)
{
    AttemptCancellation::Unsubscribe unsubscribe;
    {
        AttemptCancellation token;
        unsubscribe = token.listen([] {});
    }
    unsubscribe();
}
