/*
 * Writes and removes string values under HKEY_CURRENT_USER and quotes program paths for registry
 * commands.
 */
#include "user_registry.hpp"

#include <windows.h>

namespace keln::user_registry {

bool setText(const std::wstring& key, const std::wstring& name, const std::wstring& value)
{
    HKEY handle = nullptr;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &handle, nullptr)
        != ERROR_SUCCESS)
        return false;
    // REG_SZ sizes are in bytes and include the terminating null: "ab" takes (2 + 1) × 2 = 6
    // bytes.
    const auto bytes = DWORD((value.size() + 1) * sizeof(wchar_t));
    const bool ok = ::RegSetValueExW(handle, name.empty() ? nullptr : name.c_str(), 0, REG_SZ,
                                     reinterpret_cast<const BYTE*>(value.c_str()), bytes)
        == ERROR_SUCCESS;
    ::RegCloseKey(handle);
    return ok;
}

bool removeValue(const std::wstring& key, const std::wstring& name)
{
    const LSTATUS status = ::RegDeleteKeyValueW(HKEY_CURRENT_USER, key.c_str(), name.c_str());
    // A value or key that is already gone counts as removed, so switching off twice succeeds.
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

std::wstring quotedProgram(const std::filesystem::path& program)
{
    std::filesystem::path native = program;
    // Forward slashes become backslashes on Windows: "C:/a/b.exe" is returned as "C:\a\b.exe"
    // inside double quotes.
    native.make_preferred();
    return L"\"" + native.wstring() + L"\"";
}

} // namespace keln::user_registry
