/*
 * Starts the service binary in console mode inside a fresh temporary folder and talks to it over a
 * socket there. The constructor lays out bin and data folders, places the service and optional
 * engine binaries in bin, and builds argv and the environment. It then spawns the service with
 * standard output on a pipe and standard error in service.err, and returns only after the console
 * banner arrives. Requests go through sendRequest to the endpoint; the destructor disconnects,
 * kills and reaps the process, then removes the folder.
 */
#include "running_service.hpp"

#include "service_client.hpp"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <random>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace keln::service::test {

namespace {

void placeBeside(const std::filesystem::path& source, const std::filesystem::path& target)
{
    std::error_code ec;
    // A hard link avoids copying but fails across file systems, for instance when the temporary
    // folder is on another mount, so a copy is the fallback.
    std::filesystem::create_hard_link(source, target, ec);
    if (ec)
        std::filesystem::copy_file(source, target);
}

// Waits for the console line the service prints once it listens.
void awaitConsoleLine(int fd)
{
    std::string seen;
    char chunk[256];
    // Reads until a newline arrives. Each poll waits up to 20 s, and end of file or a read error
    // means the service exited before announcing itself.
    while (seen.find('\n') == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20000) <= 0)
            throw std::runtime_error("service did not start");
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n <= 0)
            throw std::runtime_error("service ended at start: " + seen);
        seen.append(chunk, std::size_t(n));
    }
    // Only the start of the text is compared, so further output in the same read is accepted.
    if (seen.rfind("KELN VPN Service in console mode. Ctrl+C to exit.\n", 0) != 0)
        throw std::runtime_error("unexpected console line: " + seen);
}

} // namespace

RunningService::RunningService(const ServiceFolder& folder)
{
    std::random_device random;
    _root = std::filesystem::temp_directory_path() / ("keln-service-" + std::to_string(random()));
    const auto bin = _root / "bin";
    std::filesystem::create_directories(bin);
    std::filesystem::create_directories(_root / "data");
    placeBeside(KELN_SERVICE_BINARY, bin / "KelnVpnService");
    if (folder.singbox)
        placeBeside(KELN_STAND_IN_BINARY, bin / "sing-box");
    if (folder.xray)
        placeBeside(KELN_STAND_IN_BINARY, bin / "xray");
    // The running test executable, later hard linked or copied into bin under a name the test
    // chooses.
    const auto self = std::filesystem::read_symlink("/proc/self/exe");
    if (!folder.linkSelfAs.empty())
        std::filesystem::create_hard_link(self, bin / folder.linkSelfAs);
    if (!folder.copySelfAs.empty())
        std::filesystem::copy_file(self, bin / folder.copySelfAs);
    _endpoint = (_root / "service.sock").string();

    std::vector<std::string> args{(bin / "KelnVpnService").string(), "--console"};
    // A named namespace takes precedence. Otherwise root runs the service in a new, empty network
    // namespace unless the marker variable is set, and a non-root user runs it in the current
    // network.
    if (!folder.networkNamespace.empty())
        args.insert(args.begin(), {"/usr/sbin/ip", "netns", "exec", folder.networkNamespace});
    else if (::geteuid() == 0 && !std::getenv(privateNetworkMarker))
        args.insert(args.begin(), {"/usr/bin/unshare", "--net"});
    if (folder.trustAnyClient)
        args.push_back("--trust-any-client");
    // The child inherits the test's whole environment plus the endpoint and data folder, with the
    // folder's extra variables appended last.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    env.push_back("KELN_SERVICE_ENDPOINT=" + _endpoint);
    env.push_back("KELN_SERVICE_DATA_DIR=" + data().string());
    if (!folder.engineGroup.empty())
        env.push_back("KELN_ENGINE_GID=" + folder.engineGroup);
    env.insert(env.end(), folder.environment.begin(), folder.environment.end());
    // argv and envp point into the strings of args and env, which must stay alive until
    // posix_spawn returns.
    std::vector<char*> argv, envp;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    int out[2];
    // O_CLOEXEC keeps the pipe out of the child except for the dup2 copy on descriptor 1, since
    // dup2 clears that flag on the new descriptor.
    if (::pipe2(out, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    const auto errLog = (_root / "service.err").string();
    posix_spawn_file_actions_addopen(&actions, 2, errLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int error = ::posix_spawn(&_pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (error != 0) {
        ::close(out[0]);
        throw std::runtime_error("cannot start the service");
    }
    // The parent's write end is already closed, so if the service exits, the read sees end of file
    // instead of waiting out the poll timeout.
    awaitConsoleLine(out[0]);
    ::close(out[0]);
}

RunningService::~RunningService()
{
    if (_pid > 0) {
        // Engines and tunnels go with the request, not with the process.
        request("DISCONNECT\n");
        ::kill(_pid, SIGKILL);
        ::waitpid(_pid, nullptr, 0);
    }
    // Errors go into ec, so a failure to remove the folder cannot throw from the destructor.
    std::error_code ec;
    std::filesystem::remove_all(_root, ec);
}

std::string RunningService::request(const std::string& line) const { return sendRequest(_endpoint, line); }

bool processAlive(const std::filesystem::path& pidFile)
{
    std::ifstream in(pidFile);
    pid_t pid = 0;
    // A missing, unreadable or non-positive pid counts as not alive.
    if (!(in >> pid) || pid <= 0)
        return false;
    // Signal 0 sends nothing; kill only reports whether the pid exists and may be signalled by
    // this process.
    return ::kill(pid, 0) == 0;
}

} // namespace keln::service::test
