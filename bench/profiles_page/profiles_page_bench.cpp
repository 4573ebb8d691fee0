// The profiles page with 5,000 locations against a plain ListView of 5,000
// one-line items, each started in its own process, alternately: time from
// loading the scene to its first frame and the resident memory that takes.
// The page's process then sends a minute of the connected state's ticks and
// counts how often the list model was rebuilt (it must stay at zero).
//   profiles_page_bench [STARTS]
#include "../resident_memory.hpp"
#include "core/await_future.hpp"
#include "soft/soft_profiles_model.hpp"
#include "state/app_state.hpp"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickView>
#include <QtQml/qqmlextensionplugin.h>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

// Brings in the statically linked QML plugin so the page scene can import its module.
Q_IMPORT_QML_PLUGIN(Keln_SoftPlugin)

using namespace keln;

namespace {

constexpr int locationCount = 5000;
constexpr int ticksPerMinute = 60;

// Builds one link per location, numbered 1 to 5,000, each with its own host and name.
QString links()
{
    QString text;
    for (int i = 1; i <= locationCount; ++i)
        text += QStringLiteral("vless://5c1e0a52-4d35-4f0e-9d1a-0c6b1f3c8a11@s%1.example.net:443"
                               "?security=tls&type=ws#Server-%1\n")
                    .arg(i);
    return text;
}

// Shows the scene and prints "MS MB" for its first frame.
bool showScene(QQuickView& view, const QUrl& scene)
{
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    // The baseline is taken before the scene loads, so the printed MB is the growth up to the
    // first frame.
    const double before = residentMb(QStringLiteral("self"));
    QElapsedTimer clock;
    clock.start();
    QEventLoop frame;
    // The nested loop returns at the first swapped frame.
    QObject::connect(&view, &QQuickWindow::frameSwapped, &frame, &QEventLoop::quit);
    // Both scenes fill the window; sized to their root object, which has no
    // size of its own, the window shrank to a pixel and built no rows.
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(1100, 760);
    view.setSource(scene);
    // A scene that failed to load, or is still loading, counts as a failed start.
    if (view.status() != QQuickView::Ready)
        return false;
    view.show();
    frame.exec();
    // No newline is printed here, because the caller appends the rebuild count to make three
    // fields.
    std::printf("%.2f %.2f", double(clock.nsecsElapsed()) / 1e6, residentMb(QStringLiteral("self")) - before);
    return true;
}

// Runs in a child process. It reads the stores from the data home the parent filled and checks
// that every imported location is in the list before timing the page.
int page()
{
    AppState state;
    awaitFuture(state.loadStores());
    state.setProfileCategory(2);
    SoftProfilesModel model(state);
    if (model.list().rowCount() != locationCount) {
        std::fprintf(stderr, "expected %d locations, found %d\n", locationCount, model.list().rowCount());
        return 1;
    }
    QQuickView view;
    view.setInitialProperties({{QStringLiteral("profiles"), QVariant::fromValue<QObject*>(&model)}});
    if (!showScene(view, QUrl(QStringLiteral("qrc:/bench/PageScene.qml"))))
        return 1;
    // The count is taken after the first frame, so rebuilds made while the scene was built are not
    // included.
    const int rebuilds = model.list().rebuilds();
    for (int i = 0; i < ticksPerMinute; ++i)
        emit state.changed();
    std::printf(" %d\n", model.list().rebuilds() - rebuilds);
    state.dispose();
    return 0;
}

int plain()
{
    QQuickView view;
    view.setInitialProperties({{QStringLiteral("count"), locationCount}});
    if (!showScene(view, QUrl(QStringLiteral("qrc:/bench/PlainScene.qml"))))
        return 1;
    // The plain list has no model; the 0 keeps the output at three fields.
    std::printf(" 0\n");
    return 0;
}

struct Figures {
    std::vector<double> ms, mb;
    int rebuilds = 0;
};

// Runs this same executable in one mode, with stdout captured and stderr passed through. A timeout
// after 120 s, a nonzero exit or output that is not exactly three fields counts as a failure.
bool runChild(const QString& mode, const QString& dataHome, Figures& into)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {mode});
    if (!child.waitForFinished(120000) || child.exitCode() != 0)
        return false;
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() != 3)
        return false;
    into.ms.push_back(fields[0].toDouble());
    into.mb.push_back(fields[1].toDouble());
    // Keeps the largest count, so a single start that rebuilt shows up in the result.
    into.rebuilds = std::max(into.rebuilds, fields[2].toInt());
    return true;
}

// For an even count this returns the upper middle value, for example {1,2,3,4} gives 3. An empty
// list gives 0.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

int drive(int starts)
{
    QTemporaryDir dataHome;
    // The import below reads this variable from this process's own environment, so it must be set
    // before the state is created.
    qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
    {
        AppState state;
        awaitFuture(state.loadStores());
        awaitFuture(state.importHubText(links(), QString()));
        // The state is disposed and goes out of scope before any child opens the same stores.
        state.dispose();
    }
    Figures pageFigures, plainFigures;
    for (int i = 0; i < starts; ++i) {
        // Each round runs the page first and then the plain list.
        if (!runChild(QStringLiteral("--page"), dataHome.path(), pageFigures)
            || !runChild(QStringLiteral("--plain"), dataHome.path(), plainFigures)) {
            std::fprintf(stderr, "a start failed\n");
            return 1;
        }
    }
    const double pageMs = median(pageFigures.ms), plainMs = median(plainFigures.ms);
    const double growth = median(pageFigures.mb);
    std::printf("starts: %d each, alternating\n", starts);
    std::printf("first frame, median ms: page %.1f, plain list %.1f, ratio %.2f (goal <= 2)\n", pageMs, plainMs,
                pageMs / plainMs);
    std::printf("resident growth to the first frame, median MB: page %.1f (goal <= 40), plain list %.1f\n",
                growth, median(plainFigures.mb));
    std::printf("list rebuilds over %d ticks: %d (goal 0)\n", ticksPerMinute, pageFigures.rebuilds);
    // For example, 900 ms against 500 ms passes, because 900 ≤ 1000.
    const bool met = pageMs <= 2 * plainMs && growth <= 40 && pageFigures.rebuilds == 0;
    std::printf("%s\n", met ? "goals met" : "goals missed");
    // Exit code 2 means goals were missed; exit code 1 means a start failed.
    return met ? 0 : 2;
}

} // namespace

int main(int argc, char** argv)
{
    // This is set before the application exists, and the children inherit it through the system
    // environment.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == QLatin1String("--page"))
        return page();
    if (mode == QLatin1String("--plain"))
        return plain();
    // A STARTS value that is not a number reads as 0 and leads to the usage message.
    const int starts = mode.isEmpty() ? 10 : mode.toInt();
    if (starts < 1) {
        std::fprintf(stderr, "usage: profiles_page_bench [STARTS]\n");
        return 2;
    }
    return drive(starts);
}
