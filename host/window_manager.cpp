/*
 * Drives one QQuickWindow for the application: it applies the title, sizes and colour, shows,
 * hides and focuses the window, and relays its visibility and activity signals. Showing is tied to
 * content: waitUntilReadyToShow stores a callback, and markContentReady runs it once. An event
 * filter on the window turns a close into closeRequested while closing is prevented and destroy
 * has not been called, and it reports minimising.
 */
#include "window_manager.hpp"

#include "host_trace.hpp"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>
#include <QWindowStateChangeEvent>

namespace keln::host {

WindowManager::WindowManager(QQuickWindow* window, QObject* parent)
    : QObject(parent)
    , _window(window)
{
    // Installed in the constructor, so eventFilter sees every close event the window gets.
    _window->installEventFilter(this);
    connect(_window, &QWindow::visibleChanged, this, &WindowManager::visibleChanged);
    connect(_window, &QWindow::activeChanged, this, &WindowManager::activeChanged);
}

void WindowManager::waitUntilReadyToShow(const WindowOptions& options, std::function<void()> ready)
{
    apply(options);
    if (_contentReady) {
        ready();
        return;
    }
    // Only one callback is kept; a second call made before the content is ready replaces the
    // first.
    _ready = std::move(ready);
}

void WindowManager::markContentReady()
{
    if (_contentReady)
        return;
    _contentReady = true;
    // exchange clears the stored callback before running it, so it runs at most once even if it
    // calls back in.
    if (auto ready = std::exchange(_ready, {}))
        ready();
    HostTrace::event(QStringLiteral("ready"));
}

void WindowManager::apply(const WindowOptions& options)
{
    if (!options.title.isEmpty())
        setTitle(options.title);
    if (options.minimumSize.isValid())
        setMinimumSize(options.minimumSize);
    if (options.backgroundColor.isValid())
        setBackgroundColor(options.backgroundColor);
    if (options.size.isValid()) {
        // The minimum, set just above, is applied first, so the size never falls below it: 800x500
        // with a minimum of 900x600 becomes 900x600.
        _window->resize(options.size.expandedTo(_window->minimumSize()));
        if (options.centred) {
            // Centres on the work area of the window's screen, or of the primary screen; with
            // neither, the position stays as it is.
            QScreen* screen = _window->screen() ? _window->screen() : QGuiApplication::primaryScreen();
            if (screen) {
                QRect frame(QPoint(), _window->size());
                frame.moveCenter(screen->availableGeometry().center());
                _window->setPosition(frame.topLeft());
            }
        }
    }
}

void WindowManager::show()
{
    if (_window->windowStates() & Qt::WindowMinimized)
        _window->setWindowStates(_window->windowStates() & ~Qt::WindowMinimized);
    _window->show();
    // shown is emitted only for the first show.
    if (!std::exchange(_everShown, true))
        emit shown();
}

void WindowManager::hide()
{
    _window->hide();
}

void WindowManager::focus()
{
    _window->raise();
    _window->requestActivate();
}

void WindowManager::destroy()
{
    _destroying = true;
    // Decided while the user's own close is handled: that close goes ahead
    // (a nested close would be dropped).
    if (!_handlingClose)
        _window->close();
}

void WindowManager::setPreventClose(bool prevent)
{
    _preventClose = prevent;
}

void WindowManager::setTitle(const QString& title)
{
    _window->setTitle(title);
}

void WindowManager::setMinimumSize(const QSize& size)
{
    _window->setMinimumSize(size);
}

void WindowManager::setBackgroundColor(const QColor& color)
{
    _window->setColor(color);
}

bool WindowManager::isVisible() const
{
    return _window->isVisible();
}

bool WindowManager::isActive() const
{
    return _window->isActive();
}

bool WindowManager::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _window) {
        // The application gets closeRequested and may call destroy from its handler;
        // _handlingClose tells destroy not to start a second close.
        if (event->type() == QEvent::Close && _preventClose && !_destroying) {
            _handlingClose = true;
            emit closeRequested();
            _handlingClose = false;
            // destroy was called during the signal, so this close goes ahead instead of being
            // ignored.
            if (_destroying)
                return QObject::eventFilter(watched, event);
            event->ignore();
            return true;
        }
        // Minimising is only reported; the event still passes on unchanged.
        if (event->type() == QEvent::WindowStateChange && (_window->windowStates() & Qt::WindowMinimized))
            emit minimizeRequested();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace keln::host
