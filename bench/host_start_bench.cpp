// kelnvpn against the smallest Qt Quick window, measured in the same run:
// cold start to the first frame, resident memory once idle, and the CPU the
// hidden window uses while nothing happens.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <optional>
#include <unistd.h>

namespace {

struct Started {
    std::unique_ptr<QProcess> process;
    double firstFrameMs = 0;
};

QTemporaryDir& home()
{
    static QTemporaryDir dir;
    return dir;
}

std::optional<Started> start(const char* program, const QStringList& arguments, const QString& marker)
{
    const QString trace = home().filePath(QStringLiteral("trace"));
    QFile::remove(trace);
    QFile::remove(home().filePath(QStringLiteral("data/KELN VPN Zizaz Izad/instance.lock")));
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home().path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home().filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home().filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("KELN_SERVICE_ENDPOINT"), home().filePath(QStringLiteral("no-service.sock")));
    env.insert(QStringLiteral("KELN_HOST_TRACE"), trace);
    process->setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    process->start(QString::fromLocal8Bit(program), arguments);
    if (!process->waitForStarted(10000))
        return std::nullopt;
    while (clock.elapsed() < 30000) {
        QFile file(trace);
        if (file.open(QIODevice::ReadOnly) && file.readAll().split('\n').contains(marker.toUtf8()))
            return Started{std::move(process), double(clock.nsecsElapsed()) / 1e6};
        QThread::usleep(500);
    }
    return std::nullopt;
}

// Resident memory and CPU ticks of a process, from /proc.
double residentMb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

double cpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(::sysconf(_SC_CLK_TCK));
}

void stop(QProcess& process)
{
    process.kill();
    process.waitForFinished(10000);
}

void measureStart(benchmark::State& state, const char* program, const QStringList& arguments)
{
    double rss = 0;
    for (auto _ : state) {
        auto started = start(program, arguments, QStringLiteral("frame"));
        if (!started) {
            state.SkipWithError("no first frame");
            return;
        }
        state.SetIterationTime(started->firstFrameMs / 1000.0);
        state.PauseTiming();
        QThread::msleep(1500); // let start-up work settle before reading memory
        rss = residentMb(started->process->processId());
        stop(*started->process);
        state.ResumeTiming();
    }
    state.counters["rss_mb"] = rss;
}

void BM_MinimalQuickWindowStart(benchmark::State& state)
{
    measureStart(state, KELN_MINIMAL_WINDOW_BINARY, {});
}

void BM_KelnvpnStart(benchmark::State& state)
{
    measureStart(state, KELNVPN_BINARY, {});
}

// CPU of the hidden window while nothing happens (KELN_BENCH_IDLE_SECONDS,
// 60 by default).
void BM_KelnvpnHiddenIdleCpu(benchmark::State& state)
{
    const int seconds = qEnvironmentVariableIsSet("KELN_BENCH_IDLE_SECONDS")
        ? qEnvironmentVariableIntValue("KELN_BENCH_IDLE_SECONDS")
        : 60;
    double used = 0;
    for (auto _ : state) {
        auto started = start(KELNVPN_BINARY, {QStringLiteral("--minimized")}, QStringLiteral("ready"));
        if (!started) {
            state.SkipWithError("never ready");
            return;
        }
        QThread::sleep(2);
        const qint64 pid = started->process->processId();
        const double before = cpuSeconds(pid);
        QThread::sleep(seconds);
        used = cpuSeconds(pid) - before;
        state.counters["rss_mb"] = residentMb(pid);
        stop(*started->process);
    }
    state.counters["cpu_s"] = used;
    state.counters["cpu_percent"] = 100.0 * used / seconds;
}

} // namespace

BENCHMARK(BM_MinimalQuickWindowStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_KelnvpnStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_KelnvpnHiddenIdleCpu)->Unit(benchmark::kSecond)->Iterations(1);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
