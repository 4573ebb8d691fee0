/*
 * Runs a program with arguments and no shell, captures its standard output through a pipe, and
 * gives up after a time limit. Standard input and error go to /dev/null. The parent reads until
 * end of file or the deadline, keeping at most 1 MiB. It then kills the child if time ran out and
 * always reaps it; exitCode is the exit status, or -1 on a timeout or a death by signal. Nothing
 * is returned when the pipe or the spawn fails.
 */
#include "captured_process.hpp"

#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace keln {
namespace {

constexpr std::size_t maxOutput = 1 << 20;

} // namespace

std::optional<CapturedRun> CapturedProcess::run(const std::string& program, const std::vector<std::string>& arguments,
                                                std::chrono::milliseconds limit)
{
    int pipeFds[2];
    // O_CLOEXEC keeps both ends out of the child; the dup2 onto stdout gives the child a copy
    // without that flag.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    // The parent closes its write end right after spawning, so reads reach end of file once every
    // holder of the child's stdout has closed it.
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        return std::nullopt;
    }
    CapturedRun run;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) {
            run.timedOut = true;
            break;
        }
        pollfd p{pipeFds[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, int(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            continue;
        char buffer[4096];
        const auto n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        // Past the cap, output is still read and dropped so the child never blocks on a full pipe.
        if (run.output.size() < maxOutput)
            run.output.append(buffer, std::size_t(n));
    }
    ::close(pipeFds[0]);
    if (run.timedOut)
        ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.exitCode = !run.timedOut && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

} // namespace keln
