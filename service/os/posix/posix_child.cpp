/*
 * Starts and reaps helper processes. spawnChild forks and execs a program in a new process group,
 * and failures up to exec come back through a close-on-exec status pipe. PosixChild waits through
 * a pidfd when one opens, falls back to polling waitpid with WNOHANG, and caches the exit code so
 * that later waits and stop return at once. ExecArguments and environmentWith build the argument
 * and environment arrays before fork.
 */
#include "posix_child.hpp"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace keln::service::posix {

// pidfd_open is called through syscall; when it fails, _pidfd is -1 and every wait uses the
// waitpid fallback.
PosixChild::PosixChild(pid_t pid) : _pid(pid), _pidfd(int(::syscall(SYS_pidfd_open, pid, 0))) {}

PosixChild::~PosixChild()
{
    if (_pidfd >= 0)
        ::close(_pidfd);
}

std::optional<std::uint32_t> PosixChild::waitForExit(int timeoutMs)
{
    if (_exitCode)
        return _exitCode;
    // A pidfd becomes readable when the process ends. A timeout of 0 returns nullopt at once if
    // the process is still running, and a negative timeout waits indefinitely.
    if (_pidfd >= 0) {
        pollfd p{_pidfd, POLLIN, 0};
        int r;
        do {
            r = ::poll(&p, 1, timeoutMs);
        } while (r < 0 && errno == EINTR);
        if (r == 0)
            return std::nullopt;
    }
    int status = 0;
    pid_t done;
    // Without a process descriptor (kernels before 5.3) a timed wait polls.
    const bool blocking = _pidfd < 0 && timeoutMs < 0;
    // Fallback polling tries every 10 ms. For example, timeoutMs 5000 makes up to 501 tries
    // (waited 0 to 5000), and timeoutMs 0 makes exactly one.
    for (int waited = 0;; waited += 10) {
        do {
            done = ::waitpid(_pid, &status, blocking ? 0 : WNOHANG);
        } while (done < 0 && errno == EINTR);
        if (done != 0 || _pidfd >= 0 || waited >= timeoutMs)
            break;
        ::usleep(10000);
    }
    if (done == 0)
        return std::nullopt;
    if (done < 0)
        _exitCode = 0; // already reaped elsewhere: gone all the same
    else if (WIFEXITED(status))
        _exitCode = std::uint32_t(WEXITSTATUS(status));
    else
        _exitCode = 128u + std::uint32_t(WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    return _exitCode;
}

void PosixChild::stop(int graceMs)
{
    if (_exitCode)
        return;
    ::kill(-_pid, SIGTERM);
    if (waitForExit(graceMs))
        return;
    // Engines hold a TUN interface and routes: one that ignores the request is
    // not left behind.
    ::kill(-_pid, SIGKILL);
    // After SIGKILL the wait has no limit, so the child is reaped before stop returns.
    waitForExit(-1);
}

// The strings are copied into _strings before the pointers are taken, and _strings is not changed
// afterwards, so every pointer stays valid for exec.
ExecArguments::ExecArguments(const std::vector<std::string>& strings) : _strings(strings)
{
    for (auto& s : _strings)
        _pointers.push_back(s.data());
    _pointers.push_back(nullptr);
}

std::vector<std::string> environmentWith(const std::vector<std::string>& extra)
{
    std::vector<std::string> out;
    for (char** e = environ; e && *e; ++e) {
        const std::string entry(*e);
        const auto name = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (const auto& x : extra)
            replaced = replaced || x.compare(0, name.size(), name) == 0;
        if (!replaced)
            out.push_back(entry);
    }
    out.insert(out.end(), extra.begin(), extra.end());
    return out;
}

} // namespace keln::service::posix

#include <fcntl.h>
#include <grp.h>

namespace keln::service::posix {

pid_t spawnChild(const SpawnRequest& request)
{
    // Everything the child needs is prepared here: after fork it may only
    // make system calls.
    ExecArguments argv(request.argv);
    ExecArguments envp(request.environment);
    const char* program = request.argv.front().c_str();
    const char* work = request.workDirectory.empty() ? nullptr : request.workDirectory.c_str();
    int status[2];
    // The child writes its errno into this pipe. On a successful execve, close-on-exec shuts the
    // write end, so the parent reads end of file instead.
    if (::pipe2(status, O_CLOEXEC) != 0)
        return -errno;
    sigset_t all, previous;
    // Every signal is blocked across fork, so no handler of the service can run in the child
    // before the handlers are reset to default; the parent puts its old mask back afterwards.
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &previous);
    const pid_t pid = ::fork();
    if (pid == 0) {
        auto fail = [&](int error) {
            [[maybe_unused]] const auto n = ::write(status[1], &error, sizeof error);
            ::_exit(127);
        };
        ::setpgid(0, 0);
        for (int sig = 1; sig < NSIG; ++sig)
            ::signal(sig, SIG_DFL);
        const int null = ::open("/dev/null", O_RDONLY);
        if (null < 0 || ::dup2(null, 0) < 0)
            fail(errno);
        if (request.outputFd >= 0 && (::dup2(request.outputFd, 1) < 0 || ::dup2(request.outputFd, 2) < 0))
            fail(errno);
        if (work && ::chdir(work) != 0)
            fail(errno);
        if (request.group) {
            const gid_t group = *request.group;
            if (::setgroups(1, &group) != 0 || ::setresgid(group, group, group) != 0)
                fail(errno);
        }
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::close_range(3, ~0u, CLOSE_RANGE_CLOEXEC);
        ::execve(program, argv.data(), envp.data());
        fail(errno);
    }
    // errno is saved before pthread_sigmask and close can change it.
    const int forkError = pid < 0 ? errno : 0;
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    ::close(status[1]);
    if (pid < 0) {
        ::close(status[0]);
        return -forkError;
    }
    int childError = 0;
    ssize_t n;
    do {
        n = ::read(status[0], &childError, sizeof childError);
    } while (n < 0 && errno == EINTR);
    ::close(status[0]);
    // A whole errno means the child failed at or before exec. It is reaped here and the negated
    // errno is returned.
    if (n == sizeof childError) {
        ::waitpid(pid, nullptr, 0);
        return -childError;
    }
    // End of file on the pipe: the exec succeeded.
    return pid;
}

} // namespace keln::service::posix
