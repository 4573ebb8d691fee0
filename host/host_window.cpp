/*
 * Builds the main window as a QQuickView with its screen, tray and window-manager services, and
 * registers those services as QML singletons under Keln.Host. On Windows, a native event filter
 * keeps the title bar's dark or light mode in step with appearance changes. The host trace records
 * the first swapped frame and every visibility change reported by the window manager. On
 * destruction the filter is removed before the view is reset.
 */
#include "host_window.hpp"

#include "host_trace.hpp"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QQmlEngine>

#ifdef Q_OS_WIN
#include "platform/system_appearance.hpp"
#include "platform/title_bar_theme.hpp"
#endif

namespace keln::host {

// Keeps the title bar in the user's app mode while the window lives.
class HostWindow::ThemeFollower : public QAbstractNativeEventFilter {
public:
    // The native handle only exists after create(), which the constructor calls first. The current
    // mode is applied once, then the filter is installed application-wide so that later appearance
    // messages reach nativeEventFilter.
    explicit ThemeFollower(QWindow& window)
        : _window(window)
    {
#ifdef Q_OS_WIN
        applyTitleBarTheme(reinterpret_cast<void*>(_window.winId()));
        QCoreApplication::instance()->installNativeEventFilter(this);
#endif
    }

    // Returning false passes every message on to Qt; the filter only watches.
    bool nativeEventFilter(const QByteArray&, void* message, qintptr*) override
    {
#ifdef Q_OS_WIN
        if (isAppearanceChangeMessage(message))
            applyTitleBarTheme(reinterpret_cast<void*>(_window.winId()));
#else
        (void)message;
#endif
        return false;
    }

private:
    QWindow& _window;
};

// _windowManager is built from _view.get(), so _view must come before it in the member
// declarations, as it does.
HostWindow::HostWindow()
    : _view(std::make_unique<QQuickView>())
    , _screenInfo(std::make_unique<ScreenInfo>())
    , _trayIcon(std::make_unique<TrayIcon>())
    , _windowManager(std::make_unique<WindowManager>(_view.get()))
{
    _view->setTitle(QStringLiteral("KELN VPN"));
    _view->setGeometry(10, 10, 1280, 720);
    _view->setResizeMode(QQuickView::SizeRootObjectToView);
    // Creates the native window without showing it, so ThemeFollower can read winId() on the next
    // line.
    _view->create();
    _themeFollower = std::make_unique<ThemeFollower>(*_view);

    // In this order, as the application expects to find them.
    qmlRegisterSingletonInstance("Keln.Host", 1, 0, "ScreenInfo", _screenInfo.get());
    qmlRegisterSingletonInstance("Keln.Host", 1, 0, "TrayIcon", _trayIcon.get());
    qmlRegisterSingletonInstance("Keln.Host", 1, 0, "WindowManager", _windowManager.get());

    // The first frame on screen, for start-up measurements.
    auto frameConnection = std::make_shared<QMetaObject::Connection>();
    *frameConnection = QObject::connect(_view.get(), &QQuickWindow::frameSwapped, _view.get(), [frameConnection] {
        // Disconnecting through the shared connection makes the handler fire only once; the
        // shared_ptr keeps that connection object alive inside the handler that names it.
        QObject::disconnect(*frameConnection);
        HostTrace::event(QStringLiteral("frame"));
    });
    QObject::connect(_windowManager.get(), &WindowManager::visibleChanged, _windowManager.get(), [this] {
        HostTrace::event(_view->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"));
    });
}

HostWindow::~HostWindow()
{
#ifdef Q_OS_WIN
    // Without this, the application would go on calling a filter whose window is being destroyed.
    QCoreApplication::instance()->removeNativeEventFilter(_themeFollower.get());
#endif
    // The scene goes before the services it binds to.
    _view.reset();
}

} // namespace keln::host
