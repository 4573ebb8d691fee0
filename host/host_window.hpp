#pragma once
// The main window and the three window services the application drives it
// through. The window stays hidden until the application shows it.
#include "screen_info.hpp"
#include "tray_icon.hpp"
#include "window_manager.hpp"

#include <QQuickView>

#include <memory>

namespace keln::host {

class HostWindow {
public:
    HostWindow();
    ~HostWindow();

    QQuickView& view() { return *_view; }
    WindowManager& windowManager() { return *_windowManager; }
    ScreenInfo& screenInfo() { return *_screenInfo; }
    TrayIcon& trayIcon() { return *_trayIcon; }

private:
    std::unique_ptr<QQuickView> _view;
    std::unique_ptr<ScreenInfo> _screenInfo;
    std::unique_ptr<TrayIcon> _trayIcon;
    std::unique_ptr<WindowManager> _windowManager;
    class ThemeFollower;
    std::unique_ptr<ThemeFollower> _themeFollower;
};

} // namespace keln::host
