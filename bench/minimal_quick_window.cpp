// The yardstick for kelnvpn's start: the smallest Qt Quick window, which
// reports its first frame the same way (KELN_HOST_TRACE).
#include <QFile>
#include <QGuiApplication>
#include <QQuickView>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QQuickView view;
    view.setTitle(QStringLiteral("minimal"));
    view.setSource(QUrl(QStringLiteral("qrc:/minimal/Minimal.qml")));
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [] {
        static bool once = false;
        if (std::exchange(once, true))
            return;
        QFile trace(qEnvironmentVariable("KELN_HOST_TRACE"));
        if (trace.open(QIODevice::Append))
            trace.write("frame\n");
    });
    view.resize(1100, 700);
    view.show();
    return QGuiApplication::exec();
}
