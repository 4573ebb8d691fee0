/*
 * Drives StartupSteps through its retry rules, using steps that count their calls and return
 * ready, failed, pending, thrown or cancelled futures. Each test registers steps with add, starts
 * them with run and blocks in waitUntilIdle until running turns false, then reads failed and
 * finished. Together the tests show three rules: run resumes at the first step that has not
 * succeeded and leaves earlier successes alone; run is ignored while a step is pending; run does
 * nothing once every step is done.
 */
#include "core/startup_steps.hpp"
#include "gui_app.hpp"

#include <QEventLoop>
#include <QPromise>

#include <gtest/gtest.h>

#include <stdexcept>

namespace keln {
namespace {

void waitUntilIdle(StartupSteps& steps)
{
    QEventLoop loop;
    // Connected before running is checked, so a changed signal that arrives once the loop is
    // spinning cannot be missed; when nothing is running the loop never starts.
    QObject::connect(&steps, &StartupSteps::changed, &loop, [&] {
        if (!steps.running())
            loop.quit();
    });
    if (steps.running())
        loop.exec();
}

QFuture<void> failedFuture()
{
    // Started, given the exception and finished here, so the returned future is already complete
    // and holds the runtime_error.
    QPromise<void> promise;
    promise.start();
    promise.setException(std::make_exception_ptr(std::runtime_error("no")));
    promise.finish();
    return promise.future();
}

TEST(StartupSteps, RetryRunsOnlyWhatHasNotSucceeded)
{
    guiApp();
    StartupSteps steps;
    int first = 0, second = 0, third = 0;
    bool secondFails = true;
    steps.add(QStringLiteral("first"), [&] { ++first; return QtFuture::makeReadyFuture(); });
    steps.add(QStringLiteral("second"), [&] {
        ++second;
        return secondFails ? failedFuture() : QtFuture::makeReadyFuture();
    });
    steps.add(QStringLiteral("third"), [&] { ++third; return QtFuture::makeReadyFuture(); });

    steps.run();
    waitUntilIdle(steps);
    EXPECT_TRUE(steps.failed());
    EXPECT_FALSE(steps.finished());
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    // The failure of the second step stops the sequence before the third is called.
    EXPECT_EQ(third, 0);

    secondFails = false;
    steps.run();
    waitUntilIdle(steps);
    EXPECT_FALSE(steps.failed());
    EXPECT_TRUE(steps.finished());
    // The retry skips the step that already succeeded: first stays at 1 while second runs for the
    // second time.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(third, 1);

    steps.run(); // all done: nothing runs again
    EXPECT_EQ(third, 1);
}

TEST(StartupSteps, RetryWhileLoadingDoesNothing)
{
    guiApp();
    StartupSteps steps;
    QPromise<void> pending;
    int calls = 0;
    steps.add(QStringLiteral("slow"), [&] { ++calls; pending.start(); return pending.future(); });

    steps.run();
    EXPECT_TRUE(steps.running());
    steps.run();
    // The second run, made while the first call is still pending, does not call the step again.
    EXPECT_EQ(calls, 1);
    // Finishing the promise completes the future the step returned, which lets the sequence end as
    // finished.
    pending.finish();
    waitUntilIdle(steps);
    EXPECT_TRUE(steps.finished());
}

TEST(StartupSteps, ThrowingOrCancelledStepCountsAsFailure)
{
    guiApp();
    StartupSteps throwing;
    // A step whose callback throws instead of returning a future counts as a failure.
    throwing.add(QStringLiteral("throws"), []() -> QFuture<void> { throw std::runtime_error("broken settings"); });
    throwing.run();
    waitUntilIdle(throwing);
    EXPECT_TRUE(throwing.failed());

    StartupSteps cancelled;
    cancelled.add(QStringLiteral("cancelled"), [] {
        QPromise<void> promise;
        promise.start();
        // Cancelled before finish, so the step hands back a cancelled future.
        promise.future().cancel();
        promise.finish();
        return promise.future();
    });
    cancelled.run();
    waitUntilIdle(cancelled);
    EXPECT_TRUE(cancelled.failed());
}

} // namespace
} // namespace keln
