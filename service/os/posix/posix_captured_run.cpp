/*
 * Runs a helper with one pipe shared by its standard output and error. It reads that pipe until
 * end of file or a 60 s deadline, then waits for the exit within whatever time is left of the same
 * deadline.
 */
#include "posix_captured_run.hpp"

#include "posix_child.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace keln::service::posix {

namespace {
constexpr int limitMs = 60000;
constexpr std::uint32_t stillRunning = 259;
} // namespace

CapturedRun runCaptured(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnvironment)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return {};
    // The child gets the write end as outputFd. The parent closes its own copy at once, so end of
    // file arrives when the child's side closes.
    const pid_t pid = spawnChild({argv, environmentWith(extraEnvironment), fds[1], {}, std::nullopt});
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        return {};
    }
    PosixChild child(pid);
    CapturedRun run;
    run.started = true;
    // One deadline for reading and waiting: a helper that keeps its output
    // open must not hold the service for ever.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    // Floored at 0, so once the deadline has passed, poll and the wait return at once; a negative
    // value would mean no limit.
    auto remainingMs = [&] {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        return int(std::max<long long>(left.count(), 0));
    };
    char chunk[4096];
    while (true) {
        pollfd p{fds[0], POLLIN, 0};
        const int r = ::poll(&p, 1, remainingMs());
        if (r < 0 && errno == EINTR)
            continue;
        // r == 0 means the deadline passed; any other poll error also ends the reading.
        if (r <= 0)
            break;
        const ssize_t n = ::read(fds[0], chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        run.output.append(chunk, std::size_t(n));
    }
    ::close(fds[0]);
    if (const auto code = child.waitForExit(remainingMs())) {
        run.exitCode = *code;
    } else {
        // Not ended in time: it is reported with 259 and its group is killed without grace,
        // because stop(0) sends SIGKILL after a zero wait.
        run.exitCode = stillRunning;
        child.stop(0);
    }
    return run;
}

} // namespace keln::service::posix
