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
    waitForExit(-1);
}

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
#include <spawn.h>

namespace keln::service::posix {

pid_t spawnChild(const SpawnRequest& request)
{
    ExecArguments argv(request.argv);
    ExecArguments envp(request.environment);
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (request.outputFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, request.outputFd, 1);
        posix_spawn_file_actions_adddup2(&actions, request.outputFd, 2);
    }
    if (!request.workDirectory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, request.workDirectory.c_str());
    // Nothing of the service's but the three standard streams reaches the child.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int error = ::posix_spawn(&pid, request.argv.front().c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return error == 0 ? pid : -error;
}

} // namespace keln::service::posix
