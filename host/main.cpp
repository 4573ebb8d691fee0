// kelnvpn: opens the main window and hands the program's arguments to the
// application's entry, which decides whether this process runs at all.
#include "host_trace.hpp"
#include "host_window.hpp"
#include "platform/debug_console.hpp"
#include "platform/entry_arguments.hpp"
#include "shell/main.hpp"

#include <QApplication>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Keln_SoftPlugin)

int main(int argc, char** argv)
{
#ifdef Q_OS_WIN
    keln::host::attachDebugConsole();
#endif
    QStringList arguments;
    for (const std::string& argument : keln::host::entryArguments(argc, argv))
        arguments << QString::fromStdString(argument);
    keln::host::HostTrace::arguments(arguments);

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KELN VPN"));
    keln::host::HostWindow window;
    if (const std::optional<int> exitCode = keln::main(arguments, window.windowManager(), window.screenInfo(),
                                                       window.trayIcon()))
        return *exitCode;
    const int code = QApplication::exec();
    return code == 0 ? 0 : 1;
}
