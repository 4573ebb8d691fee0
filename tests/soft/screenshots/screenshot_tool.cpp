// Renders the shell, the connection screen and the account page in every
// state, every other page, light and dark, the flag gallery and three
// moments of a theme reveal, to PNG files:
// kelnvpn-screenshots OUTPUT_FOLDER
#include "soft/qml/theme_reveal_painter.hpp"

#include <QDeadlineTimer>
#include <QDir>
#include <QJSEngine>
#include <QGuiApplication>
#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

// Imports the statically linked Keln_SoftPlugin so that the scenes loaded below can find its QML
// types.
Q_IMPORT_QML_PLUGIN(Keln_SoftPlugin)

namespace {

// One screenshot: the window size and the values that main writes into the scene's properties
// (error goes to lastError, drawer to drawerOpen, importSheet to importOpen).
struct Shot {
    const char* name;
    QSize size;
    bool loaded;
    bool failed;
    const char* status;
    const char* error;
    bool drawer;
    const char* section;
    bool importSheet;
    // The account page's state (the scene's `account`).
    const char* account = "signedIn";
};

// Each row is rendered twice, as NAME-light.png and NAME-dark.png; rows that omit account use
// signedIn.
const Shot shots[] = {
    {"start-loading", {1100, 700}, false, false, "disconnected", "", false, "home", false},
    {"start-failed", {1100, 700}, false, true, "disconnected", "", false, "home", false},
    {"home-disconnected", {1100, 700}, true, false, "disconnected", "", false, "home", false},
    {"home-connecting", {1100, 700}, true, false, "connecting", "", false, "home", false},
    {"home-connected", {1100, 700}, true, false, "connected", "", false, "home", false},
    {"home-disconnecting", {1100, 700}, true, false, "disconnecting", "", false, "home", false},
    {"home-failed", {1100, 700}, true, false, "disconnected", "Сервер не отвечает", false, "home", false},
    {"home-narrow-disconnected", {480, 860}, true, false, "disconnected", "", false, "home", false},
    {"home-narrow-connected", {480, 860}, true, false, "connected", "", false, "home", false},
    {"shell-drawer", {1100, 700}, true, false, "connected", "", true, "home", false},
    {"profiles", {1100, 760}, true, false, "connected", "", false, "locations", false},
    {"import", {1100, 760}, true, false, "disconnected", "", false, "home", true},
    {"statistics", {1100, 900}, true, false, "connected", "", false, "statistics", false},
    {"statistics-disconnected", {1100, 900}, true, false, "disconnected", "", false, "statistics", false},
    {"history", {1100, 700}, true, false, "disconnected", "", false, "connections", false},
    {"security", {1100, 700}, true, false, "disconnected", "", false, "security", false},
    {"settings", {1100, 900}, true, false, "disconnected", "", false, "settings", false},
    {"account-signed-out", {1100, 1100}, true, false, "disconnected", "", false, "subscription", false, "signedOut"},
    {"account-sign-in-pending", {1100, 1100}, true, false, "disconnected", "", false, "subscription", false, "pending"},
    {"account-checking", {1100, 1100}, true, false, "disconnected", "", false, "subscription", false, "checking"},
    {"account-signed-in", {1100, 1400}, true, false, "disconnected", "", false, "subscription", false, "signedIn"},
    {"account-lifetime", {1100, 1100}, true, false, "disconnected", "", false, "subscription", false, "lifetime"},
    {"account-awaiting-payment", {1100, 1450}, true, false, "disconnected", "", false, "subscription", false, "awaiting"},
    {"account-message", {1100, 1500}, true, false, "disconnected", "", false, "subscription", false, "message"},
    {"help", {1100, 800}, true, false, "disconnected", "", false, "support", false},
};

// Lets bindings, layouts and the drawer settle, then waits for a new frame.
QImage render(QQuickView& view)
{
    // Runs a local event loop for 400 ms so queued bindings and layouts are processed before the
    // grab.
    QEventLoop settle;
    QTimer::singleShot(400, &settle, &QEventLoop::quit);
    settle.exec();
    return view.grabWindow();
}

// Three moments of the reveal from light to dark, started at the theme
// toggle: reveal-1.png … reveal-3.png.
bool writeReveal(QQuickView& view, const QDir& out)
{
    QQuickItem* scene = view.rootObject();
    view.resize(1100, 700);
    // The page settles without transitions first.
    scene->setProperty("section", QStringLiteral("home"));
    scene->setProperty("status", QStringLiteral("connected"));
    scene->setProperty("dark", false);
    render(view);
    scene->setProperty("reduceMotion", false);
    render(view);
    // The three items are found by objectName; if any is missing, the reveal cannot be driven and
    // the tool fails.
    auto* reveal = scene->findChild<QQuickItem*>(QStringLiteral("themeReveal"));
    auto* toggle = scene->findChild<QQuickItem*>(QStringLiteral("themeToggle"));
    auto* painter = scene->findChild<keln::ThemeRevealPainter*>(QStringLiteral("themeRevealFrame"));
    if (!reveal || !toggle || !painter)
        return false;
    // The toggle's centre in global coordinates is given as the reveal's origin.
    const QPointF centre = toggle->mapToGlobal(QPointF(toggle->width() / 2, toggle->height() / 2));
    // change takes a completion callback as its third argument; an empty function is passed since
    // no result is needed.
    const QJSValue done = view.engine()->evaluate(QStringLiteral("(function(ok) {})"));
    QMetaObject::invokeMethod(reveal, "change", Q_ARG(QVariant, QStringLiteral("dark")),
                              Q_ARG(QVariant, QVariant::fromValue(centre)), Q_ARG(QVariant, QVariant::fromValue(done)));
    const QDeadlineTimer deadline(10000);
    // Processes events in 50 ms slices for up to 10 s until the painter's animation is running.
    while (painter->animation()->state() != QAbstractAnimation::Running && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (painter->animation()->state() != QAbstractAnimation::Running)
        return false;
    // Pausing lets setCurrentTime fix each frame: 900 × 1/4 = 225, then 450 and 675 ms.
    painter->animation()->pause();
    for (int frame = 1; frame <= 3; ++frame) {
        painter->animation()->setCurrentTime(900 * frame / 4);
        if (!view.grabWindow().save(out.filePath(QStringLiteral("reveal-%1.png").arg(frame))))
            return false;
    }
    // The animation is left at 900 ms after the three grabs.
    painter->animation()->setCurrentTime(900);
    return true;
}

// The flag gallery of one theme: flags-light.png, flags-dark.png.
bool writeFlagGallery(const QDir& out, bool dark)
{
    // A separate view whose window takes the size of Flags.qml, unlike the main view, which sizes
    // the scene to the window.
    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    view.setResizeMode(QQuickView::SizeViewToRootObject);
    // dark is an initial property, so it is in place when the scene is created from the source.
    view.setInitialProperties({{QStringLiteral("dark"), dark}});
    view.setSource(QUrl(QStringLiteral("qrc:/screenshots/Flags.qml")));
    if (view.status() != QQuickView::Ready)
        return false;
    view.show();
    const QString file = out.filePath(dark ? QStringLiteral("flags-dark.png") : QStringLiteral("flags-light.png"));
    return render(view).save(file);
}

} // namespace

int main(int argc, char** argv)
{
    // Uses the offscreen platform unless the environment names one; it must be set before the
    // QGuiApplication is built.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    // Exit code 2 means wrong usage, 1 a load or write failure.
    if (argc != 2) {
        std::fprintf(stderr, "usage: kelnvpn-screenshots OUTPUT_FOLDER\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // The result of mkpath is not checked; a missing folder shows up as a failed save.
    QDir().mkpath(out.path());

    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    // SizeRootObjectToView makes each view.resize set the scene's size too.
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setSource(QUrl(QStringLiteral("qrc:/screenshots/Scene.qml")));
    if (view.status() != QQuickView::Ready) {
        for (const auto& error : view.errors())
            std::fprintf(stderr, "%s\n", qPrintable(error.toString()));
        return 1;
    }
    view.show();
    QQuickItem* scene = view.rootObject();
    int written = 0;
    for (const bool dark : {false, true}) {
        for (const Shot& shot : shots) {
            view.resize(shot.size);
            // Both panels are closed before the section and state change, so a shot starts from
            // closed panels, not from the previous shot's.
            scene->setProperty("drawerOpen", false);
            scene->setProperty("importOpen", false);
            scene->setProperty("section", QString::fromUtf8(shot.section));
            scene->setProperty("dark", dark);
            scene->setProperty("loaded", shot.loaded);
            scene->setProperty("failed", shot.failed);
            scene->setProperty("status", QString::fromUtf8(shot.status));
            scene->setProperty("lastError", QString::fromUtf8(shot.error));
            scene->setProperty("drawerOpen", shot.drawer);
            scene->setProperty("importOpen", shot.importSheet);
            scene->setProperty("account", QString::fromLatin1(shot.account));
            const QString file = out.filePath(QStringLiteral("%1-%2.png")
                                                  .arg(QString::fromLatin1(shot.name),
                                                       dark ? QStringLiteral("dark") : QStringLiteral("light")));
            // The first file that cannot be saved ends the run with 1.
            if (!render(view).save(file)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
                return 1;
            }
            ++written;
        }
    }
    if (!writeReveal(view, out)) {
        std::fprintf(stderr, "cannot render the theme reveal\n");
        return 1;
    }
    // writeReveal saves three frames.
    written += 3;
    for (const bool dark : {false, true}) {
        if (!writeFlagGallery(out, dark)) {
            std::fprintf(stderr, "cannot write the flag gallery\n");
            return 1;
        }
        ++written;
    }
    // 25 shots in two themes, three reveal frames and two flag galleries give 50 + 3 + 2 = 55.
    std::printf("%d screenshots in %s\n", written, qPrintable(out.path()));
    return 0;
}
