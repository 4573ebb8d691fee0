/*
 * Starts the application. It claims the single-instance lock and hands off to a running instance
 * when the lock is held elsewhere. Otherwise it registers desktop entries, creates the wake-up
 * watcher, prepares the window and launches the interface. Links from the inbox and URL opening
 * reach the account state as callbacks. The window behaviour is connected to wake-up requests
 * before the first check.
 */
#include "shell/main.hpp"

#include "core/file_system_error.hpp"
#include "core/settings_store.hpp"
#include "shell/desktop_links.hpp"
#include "shell/instance_wakeup.hpp"
#include "shell/launch_at_startup.hpp"
#include "shell/system_actions.hpp"
#include "shell/window_behaviour.hpp"
#include "shell/window_size.hpp"
#include "soft/soft_app_root.hpp"
#include "soft/soft_launch.hpp"
#include "host_trace.hpp"
#include "window_manager.hpp"

#include <QDebug>
#include <QGuiApplication>
#include <QMessageBox>
#include <QThreadPool>

#include <cstdio>

namespace keln {
namespace {

// The program cannot run without its data folder; saying nothing would look
// like another instance answering.
constexpr const char* dataFolderFailure = "Не удалось запустить KELN VPN: папка данных недоступна.";

// A graphical program's standard error reaches no one on Windows: say it in
// a dialog too, unless the platform has no screen to show one on.
void reportDataFolderFailure()
{
    // Written to standard error first, so the failure is recorded even when no dialog can be
    // shown.
    std::fprintf(stderr, "%s\n", dataFolderFailure);
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return;
    QMessageBox::critical(nullptr, QStringLiteral("KELN VPN"), QString::fromUtf8(dataFolderFailure));
}

void registerDesktopEntries()
{
    // Runs on a pool thread so the scheme and start-up writes do not hold up the start; a failure
    // is only logged.
    QThreadPool::globalInstance()->start([] {
        DesktopLinks::registerScheme();
        if (!LaunchAtStartup::apply(SettingsStore::load()->getBool(settings_keys::launchAtStartup)))
            qWarning() << "the start-up entry could not be written";
    });
}

} // namespace

std::optional<int> main(const QStringList& arguments, host::WindowManager& window, host::ScreenInfo& screens,
                        host::TrayIcon& tray)
{
    const bool minimized = arguments.contains(QStringLiteral("--minimized"));
    try {
        if (!DesktopLinks::claim(arguments)) {
            // Another instance holds the lock: any link is already in its inbox, so only the wake
            // request is left, then exit with 0.
            InstanceWakeup::post();
            return 0;
        }
    } catch (const FileSystemError& error) {
        qCritical().noquote() << "instance lock:" << error.what();
        reportDataFolderFailure();
        return 1;
    }
    registerDesktopEntries();
    // Parented to the window, so it lives as long as the window does.
    auto* wakeup = new InstanceWakeup(&window);

    // The 420×560 minimum matches the lower bounds that windowSizeFor clamps to.
    const host::WindowOptions options{_windowSize(screens), QSize(420, 560), QColor::fromRgba(0xFF060A09u),
                                      QStringLiteral("KELN VPN"), true};
    // With "--minimized" the window stays hidden once ready; otherwise it is shown and focused.
    window.waitUntilReadyToShow(options, [&window, minimized] {
        if (minimized)
            return;
        window.show();
        window.focus();
    });

    SoftAppRoot* root = launchSoftApp(window, AccountState::Parts::withDefaults(
                                                  [] {
                                                      // Called by the account state to fetch a link handed
                                                      // over by a later start.
                                                      auto link = DesktopLinks::take();
                                                      // Its length only: a link may carry a sign-in code.
                                                      host::HostTrace::event(QStringLiteral("inbox: %1").arg(
                                                          link ? QString::number(link->size()) : QStringLiteral("none")));
                                                      return link;
                                                  },
                                                  [](const QString& address) { return SystemActions::openUrl(address); }));
    if (!root)
        return 1;
    auto* behaviour = new WindowBehaviour(window, tray, root->appState(), root);
    QObject::connect(wakeup, &InstanceWakeup::requested, behaviour, &WindowBehaviour::open);
    // Checked once after connecting, so a wake file left before the watcher existed is not missed.
    wakeup->check();
    return std::nullopt;
}

} // namespace keln
