/*
 * Builds netsh command lines that turn the firewall block on and off, and runs them hidden through
 * runCaptured. Engaging deletes and then re-adds an outbound allow rule for each of the two engine
 * programs, so repeated engages do not stack duplicate rules, and then sets every profile to block
 * outbound. Lifting restores the outbound-allow policy before it deletes the rules.
 */
#include "win32_firewall.hpp"

#include "win32_captured_run.hpp"

#include <windows.h>

namespace keln::service::win32 {

namespace {

std::wstring netsh()
{
    wchar_t system[MAX_PATH];
    const UINT n = ::GetSystemDirectoryW(system, MAX_PATH);
    // A failed or overlong lookup leaves the folder empty, which gives a bare "\netsh.exe" rather
    // than a path found through the search order.
    return L"\"" + std::wstring(system, n > 0 && n < MAX_PATH ? n : 0) + L"\\netsh.exe\"";
}

std::wstring deleteRule(const wchar_t* name)
{
    return netsh() + L" advfirewall firewall delete rule name=\"" + name + L"\"";
}

} // namespace

std::vector<std::wstring> Win32Firewall::engageCommands() const
{
    auto allow = [&](const wchar_t* rule, const char* program) {
        return netsh() + L" advfirewall firewall add rule name=\"" + std::wstring(rule)
            + L"\" dir=out action=allow enable=yes program=\"" + _paths.programFile(program).wstring()
            + L"\" profile=any";
    };
    return {
        deleteRule(L"KELN VPN Engine"),
        allow(L"KELN VPN Engine", "sing-box.exe"),
        deleteRule(L"KELN VPN Engine Xray"),
        allow(L"KELN VPN Engine Xray", "xray.exe"),
        netsh() + L" advfirewall set allprofiles firewallpolicy blockinbound,blockoutbound",
    };
}

std::vector<std::wstring> Win32Firewall::liftCommands()
{
    return {
        netsh() + L" advfirewall set allprofiles firewallpolicy blockinbound,allowoutbound",
        deleteRule(L"KELN VPN Kill Switch"),
        deleteRule(L"KELN VPN Engine"),
        deleteRule(L"KELN VPN Engine Xray"),
    };
}

bool Win32Firewall::engage()
{
    // The rule commands may fail (a rule that is not there); what decides is
    // the policy, the last command.
    CapturedRun last;
    for (const auto& command : engageCommands())
        last = runCaptured(command);
    // Only the policy command's result counts, and a command that never started counts as a
    // failure.
    return last.started && last.exitCode == 0;
}

void Win32Firewall::lift()
{
    for (const auto& command : liftCommands())
        runCaptured(command);
}

} // namespace keln::service::win32
