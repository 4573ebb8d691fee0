#include "win32_firewall.hpp"

#include "win32_captured_run.hpp"

namespace keln::service::win32 {

namespace {
const std::wstring deleteRule = L"netsh advfirewall firewall delete rule name=";
} // namespace

std::vector<std::wstring> Win32Firewall::engageCommands() const
{
    auto allow = [&](const wchar_t* rule, const char* program) {
        return L"netsh advfirewall firewall add rule name=\"" + std::wstring(rule)
            + L"\" dir=out action=allow enable=yes program=\"" + _paths.programFile(program).wstring()
            + L"\" profile=any";
    };
    return {
        deleteRule + L"\"KELN VPN Engine\"",
        allow(L"KELN VPN Engine", "sing-box.exe"),
        deleteRule + L"\"KELN VPN Engine Xray\"",
        allow(L"KELN VPN Engine Xray", "xray.exe"),
        L"netsh advfirewall set allprofiles firewallpolicy blockinbound,blockoutbound",
    };
}

std::vector<std::wstring> Win32Firewall::liftCommands()
{
    return {
        L"netsh advfirewall set allprofiles firewallpolicy blockinbound,allowoutbound",
        deleteRule + L"\"KELN VPN Kill Switch\"",
        deleteRule + L"\"KELN VPN Engine\"",
        deleteRule + L"\"KELN VPN Engine Xray\"",
    };
}

void Win32Firewall::engage()
{
    for (const auto& command : engageCommands())
        runCaptured(command);
}

void Win32Firewall::lift()
{
    for (const auto& command : liftCommands())
        runCaptured(command);
}

} // namespace keln::service::win32
