#include "win32_wireguard_tunnel.hpp"

#include "handle.hpp"
#include "win32_captured_run.hpp"

namespace keln::service::win32 {

namespace {
std::wstring quoted(const std::filesystem::path& path) { return L"\"" + path.wstring() + L"\""; }

// Only a manager that says the tunnel service does not exist counts as no
// tunnel; any other answer leaves the removal to the tool.
bool tunnelServiceAbsent()
{
    ScHandle manager{::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT)};
    if (!manager.h)
        return false;
    ScHandle service{::OpenServiceW(manager.h, L"WireGuardTunnel$keln", SERVICE_QUERY_STATUS)};
    return !service.h && ::GetLastError() == ERROR_SERVICE_DOES_NOT_EXIST;
}
} // namespace

CapturedRun Win32WireguardTunnel::install(const std::filesystem::path& config)
{
    return runCaptured(quoted(_paths.programFile("wireguard.exe")) + L" /installtunnelservice " + quoted(config));
}

bool Win32WireguardTunnel::present() { return !tunnelServiceAbsent(); }

void Win32WireguardTunnel::remove()
{
    // Every connect removes a tunnel; most of the time there is none, and the
    // tool's start is the dearest part of a connect.
    if (!present())
        return;
    runCaptured(quoted(_paths.programFile("wireguard.exe")) + L" /uninstalltunnelservice keln");
}

CapturedRun Win32WireguardTunnel::dump()
{
    return runCaptured(quoted(_paths.programFile("wg.exe")) + L" show keln dump");
}

} // namespace keln::service::win32
