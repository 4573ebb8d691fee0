/*
 * Reads the Windows appearance settings: the app mode from the per-user Personalize registry
 * value, and animations from SystemParametersInfoW. It also recognises the window messages that
 * announce a change to either.
 */
#include "platform/system_appearance.hpp"

#include <windows.h>

namespace keln::host {

std::optional<bool> appsUseDarkTheme()
{
    DWORD light = 0;
    DWORD size = sizeof light;
    if (::RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                       L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size)
        != ERROR_SUCCESS)
        return std::nullopt;
    // The stored value means light, so 0 is dark and any other value is light.
    return light == 0;
}

std::optional<bool> systemShowsAnimations()
{
    // Overwritten when the call succeeds; when it fails, nullopt is returned instead.
    BOOL shows = TRUE;
    if (!::SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &shows, 0))
        return std::nullopt;
    return shows != FALSE;
}

bool isAppearanceChangeMessage(const void* message)
{
    // message must point to a MSG; both callers pass the native event they are given.
    const auto* msg = static_cast<const MSG*>(message);
    if (msg->message == WM_DWMCOLORIZATIONCOLORCHANGED)
        return true;
    if (msg->message != WM_SETTINGCHANGE)
        return false;
    if (msg->wParam == SPI_SETCLIENTAREAANIMATION)
        return true;
    // Switching the app mode arrives as a setting change named ImmersiveColorSet.
    return msg->lParam && ::lstrcmpiW(reinterpret_cast<LPCWSTR>(msg->lParam), L"ImmersiveColorSet") == 0;
}

} // namespace keln::host
