/*
 * Starts engines as "program run -c config" through spawnChild, with output going to a fresh log
 * file. Each engine is wrapped in an EngineProcess whose terminate asks the group to end and kills
 * it after 5 s.
 */
#include "posix_process_launcher.hpp"

#include "posix_child.hpp"

#include <fcntl.h>
#include <unistd.h>

namespace keln::service::posix {

namespace {

constexpr int terminateGraceMs = 5000;

class PosixEngineProcess : public EngineProcess {
public:
    explicit PosixEngineProcess(pid_t pid) : _child(pid) {}
    std::optional<std::uint32_t> waitForExit(std::chrono::milliseconds timeout) override
    {
        // The timeout is passed on as an int in milliseconds; a negative one waits without limit.
        return _child.waitForExit(int(timeout.count()));
    }
    void terminate() override { _child.stop(terminateGraceMs); }

private:
    PosixChild _child;
};

} // namespace

EngineStart PosixProcessLauncher::startEngine(const std::filesystem::path& program,
                                              const std::filesystem::path& config,
                                              const std::filesystem::path& logFile,
                                              const std::filesystem::path& workDirectory)
{
    // Without a log the engine still starts, printing where the service prints.
    const int log = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    const pid_t pid = spawnChild({{program.string(), "run", "-c", config.string()}, environmentWith({}), log,
                                  workDirectory.string(), _engineGroup});
    // The child already holds its own copy as standard output and error, so the parent's copy is
    // closed.
    if (log >= 0)
        ::close(log);
    // spawnChild's negated errno is turned back into a positive code, e.g. -2 becomes 2.
    if (pid < 0)
        return {nullptr, std::uint32_t(-pid)};
    return {std::make_unique<PosixEngineProcess>(pid), 0};
}

} // namespace keln::service::posix
