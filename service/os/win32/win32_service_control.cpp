/*
 * Runs the program as a Windows service, and installs or removes it. The dispatcher calls
 * serviceMain, which registers controlHandler, builds the service on its OS services, starts a
 * watchdog thread and then serves pipe clients one at a time until the stop event fires.
 * controlHandler only reports stop-pending and sets that event; statusHandle and stopEvent are
 * globals because both callbacks need them. Install creates or updates an auto-start service with
 * restart-on-failure actions, then starts it.
 */
#include "win32_service_control.hpp"

#include "../service_platform.hpp"
#include "../../src/service_core.hpp"
#include "../../src/watchdog_thread.hpp"
#include "handle.hpp"
#include "named_pipe_listener.hpp"
#include "wide.hpp"

#include <cstdio>
#include <memory>
#include <windows.h>
#include <winsvc.h>

namespace keln::service::win32 {

namespace {

// Not const, because the dispatch table entry takes a non-const string pointer.
wchar_t serviceName[] = L"KelnVpnService";
constexpr wchar_t displayName[] = L"KELN VPN Service";
constexpr const char* description = "Управляет VPN-туннелем KELN VPN.";

SERVICE_STATUS_HANDLE statusHandle = nullptr;
HANDLE stopEvent = nullptr;

void reportStatus(DWORD state, DWORD accepted)
{
    if (!statusHandle)
        return;
    SERVICE_STATUS status{};
    status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    status.dwCurrentState = state;
    status.dwControlsAccepted = accepted;
    ::SetServiceStatus(statusHandle, &status);
}

DWORD WINAPI controlHandler(DWORD control, DWORD, void*, void*)
{
    // Shutdown is handled like stop, so the same cleanup runs in both cases.
    if (control == SERVICE_CONTROL_STOP || control == SERVICE_CONTROL_SHUTDOWN) {
        reportStatus(SERVICE_STOP_PENDING, 0);
        ::SetEvent(stopEvent);
    }
    return NO_ERROR;
}

void WINAPI serviceMain(DWORD, LPWSTR*)
{
    statusHandle = ::RegisterServiceCtrlHandlerExW(serviceName, controlHandler, nullptr);
    if (!statusHandle)
        return;
    // Manual-reset, so both the watchdog and the listener see the event once it is set.
    stopEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const auto service = std::make_shared<ServiceInstance>(platform::makeOsServices(platform::RunMode::service), false);
    service->core.starting();
    // The service is reported as running only after the core has started.
    reportStatus(SERVICE_RUNNING, SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN);
    WatchdogThread watchdog;
    const HANDLE stop = stopEvent;
    // The watchdog ticks once per period until the stop event is signalled. If the thread cannot
    // start, the core is told instead.
    if (!watchdog.start([service, stop] {
            while (::WaitForSingleObject(stop, DWORD(watchdogPeriod.count())) == WAIT_TIMEOUT)
                service->core.watchdogTick();
        }))
        service->core.watchdogUnavailable();
    NamedPipeListener listener(L"\\\\.\\pipe\\KelnVpnService", stopEvent);
    // Each pass serves one client, and the listener reports stopped once the stop event is set.
    while (!listener.stopped())
        service->core.serveOneClient(listener);
    // The watchdog gets a bounded time to finish before the core stops.
    const bool watchdogEnded = watchdog.stop(watchdogStopLimit);
    service->core.stopping();
    // A watchdog still in a tick keeps its event: it waits on it once more.
    if (watchdogEnded)
        ::CloseHandle(stopEvent);
    reportStatus(SERVICE_STOPPED, 0);
}

} // namespace

int installService(std::ostream& out)
{
    std::wstring self(32768, L'\0');
    // The module path is quoted so that an install folder with spaces still starts.
    self.resize(::GetModuleFileNameW(nullptr, self.data(), DWORD(self.size())));
    const std::wstring image = L"\"" + self + L"\"";

    ScHandle manager{::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CREATE_SERVICE)};
    if (!manager.h) {
        out << "Cannot open service manager (administrator rights required)\n";
        return 1;
    }
    ScHandle service{::CreateServiceW(manager.h, serviceName, displayName, SERVICE_ALL_ACCESS,
                                      SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START, SERVICE_ERROR_NORMAL,
                                      image.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr)};
    if (!service.h) {
        const DWORD error = ::GetLastError();
        if (error != ERROR_SERVICE_EXISTS) {
            char line[64];
            std::snprintf(line, sizeof line, "CreateService failed: %lu\n", static_cast<unsigned long>(error));
            out << line;
            return 1;
        }
        // An existing service is updated to the current image, automatic start and display name
        // instead of failing.
        service.h = ::OpenServiceW(manager.h, serviceName, SERVICE_ALL_ACCESS);
        if (service.h)
            ::ChangeServiceConfigW(service.h, SERVICE_NO_CHANGE, SERVICE_AUTO_START, SERVICE_NO_CHANGE,
                                   image.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, displayName);
    }
    std::wstring text = widen(description);
    SERVICE_DESCRIPTIONW serviceDescription{text.data()};
    ::ChangeServiceConfig2W(service.h, SERVICE_CONFIG_DESCRIPTION, &serviceDescription);
    // Allows three restarts, each 5 s after a failure. The failure count resets after 86400 s, one
    // day.
    SC_ACTION actions[3] = {{SC_ACTION_RESTART, 5000}, {SC_ACTION_RESTART, 5000}, {SC_ACTION_RESTART, 5000}};
    SERVICE_FAILURE_ACTIONSW failure{86400, nullptr, nullptr, 3, actions};
    ::ChangeServiceConfig2W(service.h, SERVICE_CONFIG_FAILURE_ACTIONS, &failure);
    ::StartServiceW(service.h, 0, nullptr);
    out << "Service installed and started\n";
    return 0;
}

int uninstallService(std::ostream& out)
{
    ScHandle manager{::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT)};
    if (!manager.h)
        return 1;
    ScHandle service{::OpenServiceW(manager.h, serviceName, SERVICE_ALL_ACCESS)};
    // A missing service counts as already removed.
    if (!service.h)
        return 0;
    SERVICE_STATUS status{};
    ::ControlService(service.h, SERVICE_CONTROL_STOP, &status);
    ::DeleteService(service.h);
    out << "Service removed\n";
    return 0;
}

std::optional<int> runServiceDispatcher()
{
    SERVICE_TABLE_ENTRYW table[] = {{serviceName, serviceMain}, {nullptr, nullptr}};
    // Blocks until the service stops. It fails at once when the process runs as a console program
    // rather than under the service manager.
    if (!::StartServiceCtrlDispatcherW(table))
        return std::nullopt;
    return 0;
}

} // namespace keln::service::win32
