#pragma once
// The application's entry, called by the host with the program's arguments
// once its window exists (still hidden).
#include <QStringList>

#include <optional>

namespace keln {

namespace host {
class WindowManager;
class ScreenInfo;
class TrayIcon;
} // namespace host

// The exit code when the process should end at once (another instance runs,
// or this one cannot); nothing when the event loop should run.
std::optional<int> main(const QStringList& arguments, host::WindowManager& window, host::ScreenInfo& screens,
                        host::TrayIcon& tray);

} // namespace keln
