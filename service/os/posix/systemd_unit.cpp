/*
 * Installs, removes and runs the service as a systemd unit. install writes the unit file
 * atomically into the unit directory, then reloads, enables and starts it through systemctl;
 * uninstall stops, disables and deletes it. runAsService acts only when the unit's own environment
 * variable is set: it turns SIGTERM and SIGINT into a shared StopSignal, binds the Unix socket,
 * starts a watchdog thread and serves clients until stop is raised.
 */
#include "systemd_unit.hpp"

#include "../service_platform.hpp"
#include "../../src/service_core.hpp"
#include "../../src/watchdog_thread.hpp"
#include "posix_captured_run.hpp"
#include "posix_paths.hpp"
#include "stop_signal.hpp"
#include "unix_socket_listener.hpp"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <string_view>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace keln::service::posix {

namespace {

constexpr const char* unitName = "KelnVpnService.service";
constexpr const char* serviceModeVariable = "KELN_SERVICE_MODE";
constexpr const char* serviceModeValue = "systemd";

// An empty variable counts as unset and yields the fallback.
std::string environmentOr(const char* name, const char* fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

bool isPermissionError(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// Written beside the target and renamed over it, so that a unit is never half written.
int writeFileAtomically(const std::filesystem::path& target, const std::string& text)
{
    // The pending file is the target plus ".update", e.g. KelnVpnService.service.update;
    // O_NOFOLLOW refuses to open it through a symlink.
    const auto pending = target.string() + ".update";
    const int fd = ::open(pending.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return errno;
    const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size()) && ::fsync(fd) == 0;
    const int error = written ? 0 : errno;
    ::close(fd);
    if (!written || ::rename(pending.c_str(), target.c_str()) != 0) {
        // A failed write keeps its saved errno, while a failed rename reads the current one; a
        // short write that set no errno comes out as EIO.
        const int failure = written ? errno : error;
        ::unlink(pending.c_str());
        return failure ? failure : EIO;
    }
    return 0;
}

// Backslash-escapes quotes and backslashes, so a/"b" becomes "a/\"b\"" in ExecStart.
std::string quoted(const std::string& path)
{
    std::string out = "\"";
    for (char c : path) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

} // namespace

SystemdUnit::SystemdUnit()
    : _unitDirectory(environmentOr("KELN_SYSTEMD_UNIT_DIR", "/etc/systemd/system")),
      _systemctl(environmentOr("KELN_SYSTEMCTL", "/usr/bin/systemctl"))
{
}

std::string SystemdUnit::unitText(const std::string& executable) const
{
    return std::string("[Unit]\n"
                       "Description=KELN VPN Service\n"
                       "After=network.target\n"
                       "# Never given up on: a service that stays down cannot lift its block.\n"
                       "StartLimitIntervalSec=0\n"
                       "\n"
                       "[Service]\n"
                       "Type=simple\n"
                       "# The engines run under this group so that the kill switch can let them through.\n"
                       "ExecStartPre=/usr/sbin/groupadd -f --system kelnvpn-engine\n")
        + "Environment=" + serviceModeVariable + "=" + serviceModeValue + "\n"
        + "ExecStart=" + quoted(executable) + "\n"
        + "Restart=always\n"
          "RestartSec=5\n"
          "\n"
          "[Install]\n"
          "WantedBy=multi-user.target\n";
}

void SystemdUnit::systemctl(std::initializer_list<const char*> arguments) const
{
    std::vector<std::string> argv{_systemctl};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    runCaptured(argv);
}

int SystemdUnit::install(std::ostream& out)
{
    std::error_code ec;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    const auto unit = std::filesystem::path(_unitDirectory) / unitName;
    // Checked before writing, so a missing right gives the administrator message rather than an
    // error number.
    if (::access(_unitDirectory.c_str(), W_OK) != 0) {
        out << "Cannot open service manager (administrator rights required)\n";
        return 1;
    }
    // A permission error during the write also gets the administrator message; any other error is
    // printed as its errno number.
    if (const int error = writeFileAtomically(unit, unitText(executable))) {
        if (isPermissionError(error)) {
            out << "Cannot open service manager (administrator rights required)\n";
        } else {
            char line[64];
            std::snprintf(line, sizeof line, "CreateService failed: %lu\n", static_cast<unsigned long>(error));
            out << line;
        }
        return 1;
    }
    // The reload comes first so that systemd sees the new unit file before enable and start; none
    // of the three results is checked.
    systemctl({"daemon-reload"});
    systemctl({"enable", unitName});
    systemctl({"start", unitName});
    out << "Service installed and started\n";
    return 0;
}

int SystemdUnit::uninstall(std::ostream& out)
{
    const auto unit = std::filesystem::path(_unitDirectory) / unitName;
    std::error_code ec;
    // Nothing installed counts as success and prints nothing.
    if (!std::filesystem::exists(unit, ec))
        return 0;
    if (::access(_unitDirectory.c_str(), W_OK) != 0)
        return 1;
    // --no-block queues the stop without waiting for the service to exit.
    systemctl({"stop", "--no-block", unitName});
    systemctl({"disable", unitName});
    std::filesystem::remove(unit, ec);
    systemctl({"daemon-reload"});
    out << "Service removed\n";
    return 0;
}

std::optional<int> SystemdUnit::runAsService()
{
    // Said by the unit itself: other processes under systemd (a user's
    // shell in a user unit, say) inherit its invocation id too.
    const char* mode = std::getenv(serviceModeVariable);
    // Any other value, or none, returns nothing to the caller.
    if (!mode || std::string_view(mode) != serviceModeValue)
        return std::nullopt;

    // Stop requests arrive as signals; one thread turns them into the stop event.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // Blocked before any thread is started here, so each later thread inherits the mask and only
    // sigwait receives these signals.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    const auto stop = std::make_shared<StopSignal>();
    // The detached thread holds its own share of the StopSignal, so it outlives this function; it
    // raises once, on the first signal.
    std::thread([stop, stopSignals] {
        int received = 0;
        sigwait(&stopSignals, &received);
        stop->raise();
    }).detach();

    const auto service = std::make_shared<ServiceInstance>(platform::makeOsServices(platform::RunMode::service), false);
    // Mode 0666 lets any local user connect; the socket is bound here, before the core reports
    // starting.
    UnixSocketListener listener(defaultEndpoint, 0666, stop.get());
    service->core.starting();

    WatchdogThread watchdog;
    // Ticks once per watchdogPeriod until stop is raised; if the thread cannot start, the core is
    // told instead.
    if (!watchdog.start([service, stop] {
            while (!stop->wait(int(watchdogPeriod.count())))
                service->core.watchdogTick();
        }))
        service->core.watchdogUnavailable();

    // The loop is checked only between served clients.
    while (!listener.stopped())
        service->core.serveOneClient(listener);

    watchdog.stop(watchdogStopLimit);
    service->core.stopping();
    return 0;
}

} // namespace keln::service::posix
