// Closing the main window over the real service: without "minimizeToTray"
// (or where the desktop has no notification area, as off screen) the tunnel
// comes down before the window goes, so no tunnel outlives the program; the
// tray's "Выйти" ends the program even with the window hidden.
#include "engine_fixture.hpp"

#include "await_future.hpp"
#include "shell/window_behaviour.hpp"
#include "state/app_state.hpp"
#include "stores/config_store.hpp"
#include "tray_icon.hpp"
#include "window_manager.hpp"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QQuickWindow>
#include <QSystemTrayIcon>
#include <QTimer>

using namespace keln;
using namespace keln::testing;
using namespace std::chrono_literals;

namespace {

// The window and the tray menu need a widget application; the shared test environment takes the one
// that exists instead of making its own.
QApplication& widgetApplication()
{
    static int argc = 1;
    static char name[] = "engine_window_tests";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: at exit Qt's own statics may already be gone.
    static auto* application = new QApplication(argc, argv);
    return *application;
}
[[maybe_unused]] const bool applicationReady = [] {
    widgetApplication().setQuitOnLastWindowClosed(false);
    return true;
}();

// The tray menu's entry as the user would pick it; the menu is a top-level
// widget even where no notification area shows it.
QAction* trayEntry(const QString& label)
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<QMenu*>(widget))
            for (QAction* action : menu->actions())
                if (action->text() == label)
                    return action;
    return nullptr;
}

class ClosingTheWindow : public EngineWithService {
protected:
    void SetUp() override
    {
        ConfigStore::save(TunnelProfile::parse(wireguardProfile, std::string_view("Home server")));
        AppState::Parts appParts;
        appParts.engine = parts();
        appParts.timing.publicIpPause = 10ms;
        state = std::make_unique<AppState>(appParts);
        awaitFuture(state->initialize());
        state->setBoolSetting("minimizeToTray", false);
        manager = std::make_unique<host::WindowManager>(&window);
        behaviour = std::make_unique<WindowBehaviour>(*manager, tray, *state);
        manager->show();
        ASSERT_TRUE(window.isVisible());
    }
    void TearDown() override
    {
        behaviour.reset();
        if (state && state->status() != VpnStatus::disconnected)
            awaitFuture(state->disconnect());
    }

    QQuickWindow window;
    host::TrayIcon tray;
    std::unique_ptr<AppState> state;
    std::unique_ptr<host::WindowManager> manager;
    std::unique_ptr<WindowBehaviour> behaviour;
};

TEST_F(ClosingTheWindow, WhileConnectedDisconnectsFirstThenCloses)
{
    awaitFuture(state->connect(state->locations().front()));
    ASSERT_EQ(state->status(), VpnStatus::connected) << state->lastErrorText().toStdString();
    ASSERT_NE(serviceStatus().find("up=1\n"), std::string::npos);

    window.close();
    // The close waits for the service to take the tunnel down.
    EXPECT_TRUE(window.isVisible());
    ASSERT_TRUE(waitUntil([&] { return !window.isVisible(); }, 20000));
    EXPECT_EQ(state->status(), VpnStatus::disconnected);
    EXPECT_NE(serviceStatus().find("up=0"), std::string::npos);
}

TEST_F(ClosingTheWindow, WhileDisconnectedClosesAtOnce)
{
    window.close();
    EXPECT_FALSE(window.isVisible());
}

TEST_F(ClosingTheWindow, QuitFromTheTrayWithTheWindowHiddenDisconnectsAndEndsTheEventLoop)
{
    state->setBoolSetting("minimizeToTray", true);
    awaitFuture(state->connect(state->locations().front()));
    ASSERT_EQ(state->status(), VpnStatus::connected) << state->lastErrorText().toStdString();
    manager->hide();
    ASSERT_FALSE(window.isVisible());
    QAction* quit = trayEntry(QStringLiteral("Выйти"));
    ASSERT_NE(quit, nullptr);

    QTimer::singleShot(0, quit, &QAction::trigger);
    // Only keeps a broken build from hanging: the program's own loop must end by itself.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(2); });
    guard.start(60000);
    EXPECT_EQ(QApplication::exec(), 0);

    EXPECT_EQ(state->status(), VpnStatus::disconnected);
    EXPECT_NE(serviceStatus().find("up=0"), std::string::npos);
    EXPECT_FALSE(tray.isVisible());
}

TEST_F(ClosingTheWindow, MinimisingWithoutATrayKeepsTheWindow)
{
    state->setBoolSetting("minimizeToTray", true);
    ASSERT_FALSE(host::TrayIcon::isAvailable()); // off screen there is no notification area
    window.setWindowStates(Qt::WindowMinimized);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.isVisible());
    window.close();
    EXPECT_FALSE(window.isVisible());
}

} // namespace
