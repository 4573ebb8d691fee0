/*
 * Implements inPrivateNetwork by forking a child that moves into a new network namespace, sets it
 * up with `ip` and runs the body there. The child's result comes back through a pipe. The parent
 * reads until end of file and then reaps the child. A one-byte marker from the child means no
 * namespace could be made, which the parent turns into none.
 */
#include "private_network.hpp"

#include "required_programs.hpp"

#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace keln::testing {
namespace {

// Spawns ip with the given arguments and waits for it. Returns true only when ip exits normally
// with status 0, and false when it cannot be spawned.
bool runIp(const char* ip, const std::vector<std::string>& args)
{
    std::vector<char*> argv{const_cast<char*>(ip)};
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawn(&pid, ip, nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

std::optional<std::string> inPrivateNetwork(const std::vector<std::vector<std::string>>& ipCommands,
                                            const std::function<std::string()>& body)
{
    if (::geteuid() != 0)
        return std::nullopt;
    // The missing program's package becomes the result, so the test fails saying so.
    if (auto missing = missingPrograms({programs::ip}); !missing.empty())
        return missing;
    const char* ip = programs::ip.path;
    int fds[2];
    if (::pipe(fds) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        // The marker stays only if unshare fails, so the parent can tell "no namespace" apart from
        // a body that returned an empty string.
        std::string result = "\x01";
        if (::unshare(CLONE_NEWNET) == 0) {
            result = "";
            for (const auto& command : ipCommands)
                if (!runIp(ip, command))
                    result += "setup failed: ip " + command.front() + " ...\n";
            if (result.empty())
                result = body();
        }
        (void)!::write(fds[1], result.data(), result.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string result;
    char buffer[512];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        result.append(buffer, std::size_t(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (child < 0 || result == "\x01")
        return std::nullopt;
    return result;
}

} // namespace keln::testing
