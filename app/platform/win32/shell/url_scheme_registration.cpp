#include "shell/url_scheme_registration.hpp"

#include "user_registry.hpp"

namespace keln {

void registerUrlScheme(const std::filesystem::path& program)
{
    const std::wstring root = L"Software\\Classes\\kelnvpn";
    const std::wstring quoted = user_registry::quotedProgram(program);
    // Each row on its own: one that fails does not hold back the others.
    user_registry::setText(root, L"", L"URL:KELN VPN");
    user_registry::setText(root, L"URL Protocol", L"");
    user_registry::setText(root + L"\\DefaultIcon", L"", quoted + L",0");
    user_registry::setText(root + L"\\shell\\open\\command", L"", quoted + L" \"%1\"");
}

} // namespace keln
