/*
 * Builds and tears down two network namespaces for integration tests by shelling out to ip, and
 * runs probes inside them from forked children that join a namespace with setns. The constructor
 * names both namespaces and a veth pair from the process id and a counter, so parallel test
 * processes and repeated fixtures in one process get distinct names. The destructor kills listener
 * children before deleting the namespaces. Connect and listen checks fork, so only the child
 * switches namespace and the test process keeps its own network.
 */
#include "network_namespaces.hpp"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace keln::service::test {

namespace {

// Joins the namespace through its bind mount under /run/netns. It is used only in forked children,
// which exit with 99 when the namespace cannot be opened or joined, so the parent sees a failure.
void enter(const std::string& ns)
{
    const int fd = ::open(("/run/netns/" + ns).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::setns(fd, CLONE_NEWNET) != 0)
        ::_exit(99);
    ::close(fd);
}

sockaddr_in endpoint(const std::string& address, int port)
{
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(std::uint16_t(port));
    ::inet_pton(AF_INET, address.c_str(), &target.sin_addr);
    return target;
}

} // namespace

std::string namespacesUnavailable()
{
    // Only the effective user id is checked here.
    if (::geteuid() != 0)
        return "needs root to create network namespaces";
    return {};
}

bool shell(const std::string& command, std::string* output)
{
    // The 2>&1 puts standard error into the captured text too. The output is filled whatever the
    // exit status, and success means the shell exited normally with status 0.
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return false;
    std::string text;
    char chunk[512];
    while (const auto n = std::fread(chunk, 1, sizeof chunk, pipe))
        text.append(chunk, n);
    const int status = ::pclose(pipe);
    if (output)
        *output = text;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

NetworkNamespaces::NetworkNamespaces()
{
    static int counter = 0;
    const std::string id = std::to_string(::getpid()) + "-" + std::to_string(++counter);
    _first = "keln-a-" + id;
    _second = "keln-b-" + id;
    // Taking the pid modulo 100000 keeps names within the kernel's 15-character interface name
    // limit. For example, pid 1234567 with counter 2 gives kv34567x2, and the a and b suffixes
    // name the two ends.
    const std::string veth = "kv" + std::to_string(::getpid() % 100000) + "x" + std::to_string(counter);
    const bool ok = shell("ip netns add " + _first) && shell("ip netns add " + _second)
        && shell("ip link add " + veth + "a netns " + _first + " type veth peer name " + veth + "b netns " + _second)
        && run(_first, "ip link set lo up") && run(_second, "ip link set lo up")
        && run(_first, "ip addr add 10.99.0.1/24 dev " + veth + "a") && run(_first, "ip link set " + veth + "a up")
        && run(_second, "ip addr add 10.99.0.2/24 dev " + veth + "b") && run(_second, "ip link set " + veth + "b up");
    if (!ok)
        throw std::runtime_error("cannot set up network namespaces");
}

NetworkNamespaces::~NetworkNamespaces()
{
    // Listener children loop forever, so they are killed and reaped before the namespaces they
    // live in are deleted.
    for (const pid_t pid : _listeners) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    shell("ip netns del " + _first);
    shell("ip netns del " + _second);
}

bool NetworkNamespaces::run(const std::string& ns, const std::string& command, std::string* output) const
{
    return shell("ip netns exec " + ns + " " + command, output);
}

bool NetworkNamespaces::plainConnect(const std::string& ns, const std::string& address, int port) const
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        enter(ns);
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        auto target = endpoint(address, port);
        bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target) == 0;
        // A non-blocking connect normally returns EINPROGRESS. Waiting up to 1000 ms for
        // writability and then reading SO_ERROR gives the real outcome, which bounds the check to
        // about a second.
        if (!ok && errno == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            int error = 0;
            socklen_t size = sizeof error;
            ok = ::poll(&p, 1, 1000) == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
        }
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child that could not join the namespace exits with 99, which also counts as unreachable
    // here.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void NetworkNamespaces::listen(const std::string& ns, const std::string& address, int port)
{
    // The pipe makes the parent wait until the child has bound and is listening, so a connect made
    // right after listen returns cannot race the bind.
    int ready[2];
    if (::pipe(ready) != 0)
        throw std::runtime_error("pipe");
    const pid_t pid = ::fork();
    if (pid == 0) {
        enter(ns);
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        const int yes = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        auto at = endpoint(address, port);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || ::listen(fd, 16) != 0)
            ::_exit(98);
        [[maybe_unused]] const auto w = ::write(ready[1], "r", 1);
        for (;;) {
            const int client = ::accept(fd, nullptr, nullptr);
            if (client >= 0)
                ::close(client);
        }
    }
    ::close(ready[1]);
    char byte;
    // The read returns 1 only after the child writes. If bind or listen fails, the child exits
    // with 98 without writing, and because the parent's write end is already closed, the read
    // returns 0 instead of blocking.
    const bool started = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    // The pid is recorded before the check, so a listener that failed to start is still killed and
    // reaped by the destructor.
    _listeners.push_back(pid);
    if (!started)
        throw std::runtime_error("listener did not start");
}

} // namespace keln::service::test
