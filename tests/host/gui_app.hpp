#pragma once
// One off-screen application object for the tests of this program.
#include <QGuiApplication>

inline QGuiApplication& guiApp()
{
    static int argc = 1;
    static char name[] = "host_unit_tests";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    return app;
}
