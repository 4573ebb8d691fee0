#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace keln::service::posix {

// A child process the service started in its own process group, watched
// through a process descriptor so that waits need no polling.
class PosixChild {
public:
    explicit PosixChild(pid_t pid);
    ~PosixChild();
    PosixChild(const PosixChild&) = delete;
    PosixChild& operator=(const PosixChild&) = delete;

    // The exit code (128 + signal for a killed process) once it ended within
    // `timeoutMs`; negative waits without limit.
    std::optional<std::uint32_t> waitForExit(int timeoutMs);
    // Asks the group to end, and kills it when it has not after `graceMs`.
    void stop(int graceMs);

private:
    pid_t _pid;
    int _pidfd;
    std::optional<std::uint32_t> _exitCode;
};

// argv/envp arrays for exec, built before the child exists.
class ExecArguments {
public:
    explicit ExecArguments(const std::vector<std::string>& strings);
    char* const* data() { return _pointers.data(); }

private:
    std::vector<std::string> _strings;
    std::vector<char*> _pointers;
};

std::vector<std::string> environmentWith(const std::vector<std::string>& extra);

} // namespace keln::service::posix

namespace keln::service::posix {

struct SpawnRequest {
    std::vector<std::string> argv;     // argv[0] is the program's absolute path
    std::vector<std::string> environment;
    int outputFd = -1;                 // standard output and error; -1 keeps the service's
    std::string workDirectory;         // empty keeps the service's
    std::optional<gid_t> group;        // the only group the child runs with
};

// Starts the program in a new process group with standard input from
// /dev/null and nothing else of the service's open; returns the pid, or the
// negated errno (a program that cannot be executed included).
pid_t spawnChild(const SpawnRequest& request);

} // namespace keln::service::posix
