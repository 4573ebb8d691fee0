#include "win32_wireguard_tunnel.hpp"

#include "win32_captured_run.hpp"

namespace keln::service::win32 {

namespace {
std::wstring quoted(const std::filesystem::path& path) { return L"\"" + path.wstring() + L"\""; }
} // namespace

CapturedRun Win32WireguardTunnel::install(const std::filesystem::path& config)
{
    return runCaptured(quoted(_paths.programFile("wireguard.exe")) + L" /installtunnelservice " + quoted(config));
}

void Win32WireguardTunnel::remove()
{
    runCaptured(quoted(_paths.programFile("wireguard.exe")) + L" /uninstalltunnelservice keln");
}

CapturedRun Win32WireguardTunnel::dump()
{
    return runCaptured(quoted(_paths.programFile("wg.exe")) + L" show keln dump");
}

} // namespace keln::service::win32
