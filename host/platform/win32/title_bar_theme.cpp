/*
 * Sets the window's immersive-dark-mode attribute from the current app mode, TRUE for dark and
 * FALSE for light. When the mode cannot be read, nothing changes.
 */
#include "platform/title_bar_theme.hpp"

#include "platform/system_appearance.hpp"

#include <windows.h>
#include <dwmapi.h>

namespace keln::host {
namespace {

// The immersive-dark-mode attribute of the window manager.
constexpr DWORD darkModeAttribute = 20;

} // namespace

void applyTitleBarTheme(void* nativeWindow)
{
    const std::optional<bool> darkApps = appsUseDarkTheme();
    if (!darkApps)
        return;
    const BOOL dark = *darkApps ? TRUE : FALSE;
    ::DwmSetWindowAttribute(static_cast<HWND>(nativeWindow), darkModeAttribute, &dark, sizeof dark);
}

} // namespace keln::host
