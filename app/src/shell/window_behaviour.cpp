/*
 * Decides what closing and minimising the window do, and keeps the tray icon in step with the
 * connection state. The constructor blocks the window's own close and routes close, minimise, tray
 * clicks and tray menu choices. It also follows state changes. updateTray rebuilds the menu only
 * when the status changes, and shows the icon only while hiding to the tray is possible. quit
 * disconnects first, then closes when the disconnect finishes or the grace period runs out,
 * whichever comes first.
 */
#include "shell/window_behaviour.hpp"

#include "state/app_state.hpp"
#include "tray_icon.hpp"
#include "window_manager.hpp"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QTimer>

namespace keln {
namespace {

QString stateText(VpnStatus status)
{
    switch (status) {
    case VpnStatus::disconnected: return QStringLiteral("Отключено");
    case VpnStatus::connecting: return QStringLiteral("Подключение…");
    case VpnStatus::connected: return QStringLiteral("Подключено");
    case VpnStatus::disconnecting: return QStringLiteral("Отключение…");
    }
    return {};
}

const QString openKey = QStringLiteral("open");
const QString toggleKey = QStringLiteral("toggle");
const QString quitKey = QStringLiteral("quit");

// The service keeps a tunnel up after the window is gone; give the request
// to stop it this long before closing anyway.
constexpr int disconnectGraceMs = 15000;

} // namespace

WindowBehaviour::WindowBehaviour(host::WindowManager& window, host::TrayIcon& tray, AppState& state, QObject* parent)
    : QObject(parent)
    , _window(window)
    , _tray(tray)
    , _state(state)
{
    // Closing is blocked so that the close signal can choose between hiding and quitting; quit
    // lifts the block just before destroying the window.
    _window.setPreventClose(true);
    _tray.setIcon(QStringLiteral(":/qt/qml/Keln/Soft/assets/logo_mark.png"));
    connect(&_window, &host::WindowManager::closeRequested, this, [this] {
        // Without minimizeToTray or a system tray, closing the window ends the program.
        if (hidesToTray())
            hideToTray();
        else
            quit();
    });
    connect(&_window, &host::WindowManager::minimizeRequested, this, [this] {
        if (hidesToTray())
            hideToTray();
    });
    connect(&_tray, &host::TrayIcon::activated, this, &WindowBehaviour::open);
    connect(&_tray, &host::TrayIcon::menuEntryChosen, this, [this](const QString& key) {
        if (key == openKey)
            open();
        else if (key == toggleKey)
            _state.toggleConnection();
        else if (key == quitKey)
            quit();
    });
    connect(&_state, &AppState::changed, this, &WindowBehaviour::updateTray);
    updateTray();
}

bool WindowBehaviour::hidesToTray() const
{
    return _state.minimizeToTray() && host::TrayIcon::isAvailable();
}

void WindowBehaviour::hideToTray()
{
    _window.hide();
    updateTray();
}

void WindowBehaviour::open()
{
    _window.show();
    _window.focus();
}

void WindowBehaviour::updateTray()
{
    // Once closed, the tray stays hidden: a late state change must not show the icon again.
    if (_closed)
        return;
    const VpnStatus status = _state.status();
    // _trayStatus starts empty, so the first call always builds the menu.
    if (_trayStatus != status) {
        _trayStatus = status;
        setTrayMenu(status);
    }
    if (!hidesToTray()) {
        if (_tray.isVisible())
            _tray.hide();
    } else if (!_tray.isVisible()) {
        _tray.show();
    }
}

// The menu is kept even while the icon is not shown: it appears with the
// icon, never out of date.
void WindowBehaviour::setTrayMenu(VpnStatus status)
{
    _tray.setToolTip(QStringLiteral("KELN VPN — ") + stateText(status));
    // For example, while connecting the entry reads "Отключить"; while disconnecting it keeps
    // "Подключить" but is disabled.
    const bool connectedOrTrying = status == VpnStatus::connected || status == VpnStatus::connecting;
    _tray.setMenu({
        {openKey, QStringLiteral("Открыть KELN VPN"), true},
        {toggleKey, connectedOrTrying ? QStringLiteral("Отключить") : QStringLiteral("Подключить"),
         status != VpnStatus::disconnecting},
        {quitKey, QStringLiteral("Выйти"), true},
    });
}

void WindowBehaviour::quit()
{
    // A second quit while a disconnect is pending does nothing.
    if (std::exchange(_quitting, true))
        return;
    // A hidden window never counts as the last one closed: the event loop
    // is ended here, whatever the window showed.
    const auto close = [this] {
        // Both the watcher and the timer call close; this flag turns the later call into a no-op.
        if (std::exchange(_closed, true))
            return;
        _tray.hide();
        _window.setPreventClose(false);
        _window.destroy();
        QCoreApplication::exit(0);
    };
    if (_state.status() == VpnStatus::disconnected) {
        close();
        return;
    }
    auto* watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcher<void>::finished, this, close);
    QTimer::singleShot(disconnectGraceMs, this, close);
    // The watcher and timer are connected before the future is set, so a disconnect that is
    // already finished still reaches close.
    watcher->setFuture(_state.disconnect());
}

} // namespace keln
