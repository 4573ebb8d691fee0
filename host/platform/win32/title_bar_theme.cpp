#include "platform/title_bar_theme.hpp"

#include <windows.h>
#include <dwmapi.h>

namespace keln::host {
namespace {

// The immersive-dark-mode attribute of the window manager.
constexpr DWORD darkModeAttribute = 20;

} // namespace

std::optional<bool> appsUseDarkTheme()
{
    DWORD light = 0;
    DWORD size = sizeof light;
    if (::RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                       L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size)
        != ERROR_SUCCESS)
        return std::nullopt;
    return light == 0;
}

void applyTitleBarTheme(void* nativeWindow)
{
    const std::optional<bool> darkApps = appsUseDarkTheme();
    if (!darkApps)
        return;
    const BOOL dark = *darkApps ? TRUE : FALSE;
    ::DwmSetWindowAttribute(static_cast<HWND>(nativeWindow), darkModeAttribute, &dark, sizeof dark);
}

bool isThemeChangeMessage(const void* message)
{
    const auto* msg = static_cast<const MSG*>(message);
    if (msg->message == WM_DWMCOLORIZATIONCOLORCHANGED)
        return true;
    // Switching the app mode arrives as a setting change named ImmersiveColorSet.
    return msg->message == WM_SETTINGCHANGE && msg->lParam
        && ::lstrcmpiW(reinterpret_cast<LPCWSTR>(msg->lParam), L"ImmersiveColorSet") == 0;
}

} // namespace keln::host
