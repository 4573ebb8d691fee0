#pragma once
// Painted items need a GUI application and a window to be drawn in; these
// tests draw them off screen with the software scene graph, on every system.
#include <QGuiApplication>
#include <QQuickWindow>

namespace keln::test {

inline void ensureSoftwareGuiApplication()
{
    static int argc = 1;
    static char name[] = "soft_painting_tests";
    static char* argv[] = {name, nullptr};
    if (QGuiApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    new QGuiApplication(argc, argv);
}

} // namespace keln::test
