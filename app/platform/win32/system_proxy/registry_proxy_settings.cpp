/*
 * Reads and writes the ProxyEnable switch and the ProxyServer text of a key under
 * HKEY_CURRENT_USER. By default this is the user's Internet Settings key. notifyChanged loads
 * WinINet only for that call and tells it to reload its settings. The key path is the only state
 * kept.
 */
#include "registry_proxy_settings.hpp"

#include <keln/text.hpp>

#include <windows.h>

namespace keln {
namespace {

// On Windows char16_t and wchar_t are both 16-bit UTF-16 units, so the buffer is passed as it is.
const wchar_t* wide(const std::u16string& s)
{
    return reinterpret_cast<const wchar_t*>(s.c_str());
}

// INTERNET_OPTION_SETTINGS_CHANGED and INTERNET_OPTION_REFRESH.
constexpr DWORD settingsChanged = 39;
constexpr DWORD refresh = 37;

using InternetSetOptionFn = BOOL(WINAPI*)(void*, DWORD, void*, DWORD);

} // namespace

RegistryProxySettings::RegistryProxySettings(std::u16string key)
    : _key(std::move(key))
{
}

std::optional<bool> RegistryProxySettings::enabled()
{
    DWORD value = 0;
    DWORD size = sizeof value;
    // A missing value, or one that is not a DWORD, gives none because RRF_RT_REG_DWORD rejects
    // other types.
    if (::RegGetValueW(HKEY_CURRENT_USER, wide(_key), L"ProxyEnable", RRF_RT_REG_DWORD, nullptr, &value, &size)
        != ERROR_SUCCESS)
        return std::nullopt;
    // Any nonzero DWORD counts as on.
    return value != 0;
}

std::optional<std::string> RegistryProxySettings::server()
{
    DWORD size = 0;
    // RRF_NOEXPAND returns REG_EXPAND_SZ text as stored, with its environment variables left
    // unexpanded.
    const DWORD types = RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND;
    // With no buffer, this call only reports the size in bytes, terminator included.
    if (::RegGetValueW(HKEY_CURRENT_USER, wide(_key), L"ProxyServer", types, nullptr, nullptr, &size) != ERROR_SUCCESS)
        return std::nullopt;
    // Another program may grow the value between the two calls.
    std::u16string value(size / sizeof(char16_t) + 16, u'\0');
    // Example: 30 bytes reported gives 15 + 16 = 31 characters, so 62 bytes are offered.
    size = DWORD(value.size() * sizeof(char16_t));
    if (::RegGetValueW(HKEY_CURRENT_USER, wide(_key), L"ProxyServer", types, nullptr, value.data(), &size)
        != ERROR_SUCCESS)
        return std::nullopt;
    // size now holds the bytes actually written; trailing nulls, the terminator among them, are
    // trimmed next.
    value.resize(size / sizeof(char16_t));
    while (!value.empty() && value.back() == u'\0')
        value.pop_back();
    return text::utf16ToUtf8(value);
}

bool RegistryProxySettings::setEnabled(bool on)
{
    HKEY key = nullptr;
    // The key is created if missing, so switching on also works on a fresh scratch key.
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, wide(_key), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr)
        != ERROR_SUCCESS)
        return false;
    const DWORD value = on ? 1 : 0;
    const bool written = ::RegSetValueExW(key, L"ProxyEnable", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                                          sizeof value)
        == ERROR_SUCCESS;
    ::RegCloseKey(key);
    return written;
}

void RegistryProxySettings::notifyChanged()
{
    // Bound at each call: the library is only needed at this moment.
    HMODULE wininet = ::LoadLibraryW(L"wininet.dll");
    if (wininet == nullptr)
        return;
    // Without the export nothing is sent, and the library is still freed.
    if (auto set = reinterpret_cast<InternetSetOptionFn>(
            reinterpret_cast<void*>(::GetProcAddress(wininet, "InternetSetOptionW")))) {
        set(nullptr, settingsChanged, nullptr, 0);
        set(nullptr, refresh, nullptr, 0);
    }
    ::FreeLibrary(wininet);
}

} // namespace keln
