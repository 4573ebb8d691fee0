// kelnvpn: opens the main window and hands the program's arguments to the
// application's entry, which decides whether this process runs at all.
#include "host_trace.hpp"
#include "host_window.hpp"
#include "platform/debug_console.hpp"
#include "platform/entry_arguments.hpp"
#ifdef Q_OS_WIN
#include "platform/scene_graph_probe.hpp"
#endif
#include "shell/main.hpp"

#include <QApplication>
#include <QQuickWindow>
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
#ifdef Q_OS_WIN
    // A Direct3D scene graph whose shaders do not compile shows an empty
    // window; the software one always draws. A backend chosen by the
    // environment is left alone.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") && qEnvironmentVariableIsEmpty("QSG_RHI_BACKEND")
        && !keln::host::direct3dShadersCompile())
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
#endif
    keln::host::HostWindow window;
    if (const std::optional<int> exitCode = keln::main(arguments, window.windowManager(), window.screenInfo(),
                                                       window.trayIcon()))
        return *exitCode;
    const int code = QApplication::exec();
    return code == 0 ? 0 : 1;
}
