// The watchdog's thread: a stop waits for it only so long, and a thread the
// system will not start leaves the service running without it.
#include "watchdog_thread.hpp"

#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace keln::service;
using namespace std::chrono_literals;

TEST(WatchdogThread, StopWaitsForALoopThatEnds)
{
    std::promise<void> stop;
    auto stopped = stop.get_future().share();
    std::atomic<int> ticks{0};
    WatchdogThread watchdog;
    ASSERT_TRUE(watchdog.start([stopped, &ticks] {
        ++ticks;
        stopped.wait();
    }));
    stop.set_value();
    EXPECT_TRUE(watchdog.stop(watchdogStopLimit));
    EXPECT_EQ(ticks.load(), 1);
}

TEST(WatchdogThread, StopGivesUpOnALoopStillBusyAndLeavesItToEnd)
{
    // What the loop uses is shared with it, so it may outlive the stop.
    auto release = std::make_shared<std::promise<void>>();
    auto released = release->get_future().share();
    auto ended = std::make_shared<std::promise<void>>();
    auto endedFuture = ended->get_future();
    WatchdogThread watchdog;
    ASSERT_TRUE(watchdog.start([released, ended] {
        // Held like a tick waiting for a firewall command; a stop that waits
        // without limit would see it end after the release below.
        released.wait_for(60s);
        ended->set_value();
    }));
    EXPECT_FALSE(watchdog.stop(10ms));
    release->set_value();
    endedFuture.wait();
}

TEST(WatchdogThread, NeverStartedStopsAtOnce)
{
    WatchdogThread watchdog;
    EXPECT_TRUE(watchdog.stop(watchdogStopLimit));
}

#ifndef _WIN32
TEST(WatchdogThread, ASystemThatWillNotStartAThreadIsReportedNotFatal)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // No new thread for this user: root is not bound by the limit, so
        // the child gives up root first.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(3);
        const rlimit none{0, 0};
        if (::setrlimit(RLIMIT_NPROC, &none) != 0)
            ::_exit(4);
        WatchdogThread watchdog;
        const bool started = watchdog.start([] {});
        ::_exit(started ? 1 : watchdog.stop(watchdogStopLimit) ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
#endif
