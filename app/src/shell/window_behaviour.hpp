#pragma once
// What closing and minimising the window do, and the tray icon. With
// "minimizeToTray" the window hides to the tray, which shows the connection
// and offers open, connect or disconnect, and quit; without it closing
// disconnects and ends the program.
#include "data/models/vpn_status.hpp"

#include <QObject>

#include <optional>

namespace keln {

namespace host {
class WindowManager;
class TrayIcon;
} // namespace host
class AppState;

class WindowBehaviour : public QObject {
    Q_OBJECT
public:
    WindowBehaviour(host::WindowManager& window, host::TrayIcon& tray, AppState& state, QObject* parent = nullptr);

    // Disconnects an active tunnel, then closes the window and ends the
    // program, whether the window was shown, hidden or minimised.
    void quit();
    // Shows the window and brings it forward.
    void open();

private:
    bool hidesToTray() const;
    void hideToTray();
    void updateTray();
    void setTrayMenu(VpnStatus status);

    host::WindowManager& _window;
    host::TrayIcon& _tray;
    AppState& _state;
    bool _quitting = false;
    bool _closed = false;
    std::optional<VpnStatus> _trayStatus;
};

} // namespace keln
