/*
 * Adds or removes the per-user Run value that starts the program with "--minimized" at sign-in.
 * Removing a value that is already absent still counts as success.
 */
#include "shell/startup_entry.hpp"

#include "user_registry.hpp"

namespace keln {

bool setStartupEntry(const std::filesystem::path& program, bool enabled)
{
    const std::wstring run = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    if (!enabled)
        return user_registry::removeValue(run, L"KELN VPN");
    return user_registry::setText(run, L"KELN VPN", user_registry::quotedProgram(program) + L" --minimized");
}

} // namespace keln
