// kelnvpn against the smallest Qt Quick window, started alternately so both
// see the same machine: cold start to the first frame, resident memory once
// start-up work has settled, then the CPU the hidden window uses while
// nothing happens.
//   host_start_bench [STARTS]     (10 by default)
// KELN_BENCH_IDLE_SECONDS sets the idle span (60 by default; 0 skips it);
// KELN_BENCH_PROGRAM names another kelnvpn to measure, such as an older build.
#include "resident_memory.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <unistd.h>
#include <vector>

namespace {

// Long enough for the work the program starts after its first frame (the
// silent update check, the public address) to have happened.
constexpr unsigned long settleMs = 3000;

struct Started {
    std::unique_ptr<QProcess> process;
    double firstFrameMs = 0;
};

// One temporary directory for the whole run, shared by every start: it serves as the home, data
// and config directories, so each launch sees the same settings and files.
QTemporaryDir& home()
{
    static QTemporaryDir dir;
    return dir;
}

// Launches the program with its environment pointed into that directory, then polls the trace file
// every 0.5 ms until one line equals the marker. It returns nothing if the process is not running
// within 10 s or no marker appears within 30 s of launch.
std::optional<Started> start(const char* program, const QStringList& arguments, const QString& marker)
{
    const QString trace = home().filePath(QStringLiteral("trace"));
    // Both files are removed before each launch. A marker left by the previous launch would end
    // the wait at once, and the previous run was killed, so its lock file may still be there.
    QFile::remove(trace);
    QFile::remove(home().filePath(QStringLiteral("data/KELN VPN Zizaz Izad/instance.lock")));
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A platform chosen by the caller is kept; otherwise offscreen lets the bench run with no
    // display.
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home().path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home().filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home().filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("KELN_SERVICE_ENDPOINT"), home().filePath(QStringLiteral("no-service.sock")));
    env.insert(QStringLiteral("KELN_HOST_TRACE"), trace);
    process->setProcessEnvironment(env);
    process->setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    process->start(QString::fromLocal8Bit(program), arguments);
    if (!process->waitForStarted(10000))
        return std::nullopt;
    while (clock.elapsed() < 30000) {
        QFile file(trace);
        // The marker must match a whole line, so "frame" is not matched by a line such as
        // "frames".
        if (file.open(QIODevice::ReadOnly) && file.readAll().split('\n').contains(marker.toUtf8()))
            return Started{std::move(process), double(clock.nsecsElapsed()) / 1e6};
        QThread::usleep(500);
    }
    return std::nullopt;
}

// CPU ticks of a process, from /proc.
double cpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // The command name in parentheses may contain spaces, so splitting begins after the last ')'
    // and the space that follows it. Field 0 is then the state, which is stat field 3, so indexes
    // 11 and 12 are utime and stime.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // Ticks are divided by ticks per second, for example 250 ticks at 100 Hz give 2.5 s.
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(::sysconf(_SC_CLK_TCK));
}

QByteArray load()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray("?");
}

void stop(QProcess& process)
{
    // The kill is followed by a wait, so the process is gone before the next launch or the next
    // reading of the load average.
    process.kill();
    process.waitForFinished(10000);
}

struct Figures {
    std::vector<double> ms;
    std::vector<double> mb;
};

// Records one start: the time to the first frame, then the resident memory after the settling
// time, so that work done after the frame is counted.
bool measure(const char* program, Figures& figures)
{
    auto started = start(program, {}, QStringLiteral("frame"));
    if (!started)
        return false;
    QThread::msleep(settleMs);
    figures.ms.push_back(started->firstFrameMs);
    figures.mb.push_back(residentMb(QString::number(started->process->processId())));
    stop(*started->process);
    return true;
}

// Takes a copy so the caller's samples stay in their order. With an even count it averages the two
// middle values, for example {3,1,4,2} gives (2+3)/2 = 2.5.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // A STARTS value that is not a number reads as 0 and is raised to 1.
    const int starts = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    // An unset variable means 60; a value that is not a number reads as 0, which skips the idle
    // span.
    const int idleSeconds = qEnvironmentVariableIsSet("KELN_BENCH_IDLE_SECONDS")
        ? qEnvironmentVariableIntValue("KELN_BENCH_IDLE_SECONDS")
        : 60;

    const QByteArray programPath = qEnvironmentVariableIsSet("KELN_BENCH_PROGRAM")
        ? qgetenv("KELN_BENCH_PROGRAM")
        : QByteArray(KELNVPN_BINARY);
    const char* const kelnvpn = programPath.constData();
    std::printf("program: %s\nload before: %s\n", kelnvpn, load().constData());
    Figures minimal, program;
    for (int i = 0; i < starts; ++i) {
        // Which goes first swaps every round, so a drifting load hits both alike.
        const bool programFirst = i % 2;
        for (int turn = 0; turn < 2; ++turn) {
            // For example, in round 0 programFirst is false: turn 0 gives false, so the minimal
            // window runs, and turn 1 gives true, so kelnvpn runs.
            const bool isProgram = (turn == 0) == programFirst;
            if (!measure(isProgram ? kelnvpn : KELN_MINIMAL_WINDOW_BINARY, isProgram ? program : minimal)) {
                std::fprintf(stderr, "%s: no first frame\n", isProgram ? "kelnvpn" : "minimal window");
                // Any missing first frame ends the run with no medians printed.
                return 1;
            }
        }
    }
    const double programMs = median(program.ms), minimalMs = median(minimal.ms);
    const double programMb = median(program.mb), minimalMb = median(minimal.mb);
    std::printf("starts: %d each, alternating\n", starts);
    std::printf("first frame, median ms: kelnvpn %.1f, minimal window %.1f, ratio %.2f (goal <= 1.3)\n", programMs,
                minimalMs, programMs / minimalMs);
    std::printf("resident once settled, median MB: kelnvpn %.1f, minimal window %.1f, ratio %.2f (goal <= 1.25, "
                "< 80 MB)\n",
                programMb, minimalMb, programMb / minimalMb);
    std::printf("load after starts: %s\n", load().constData());

    if (idleSeconds <= 0)
        return 0;
    // Started hidden, it is awaited by its "ready" line rather than "frame".
    auto started = start(kelnvpn, {QStringLiteral("--minimized")}, QStringLiteral("ready"));
    if (!started) {
        std::fprintf(stderr, "kelnvpn --minimized: never ready\n");
        return 1;
    }
    QThread::msleep(settleMs);
    const qint64 pid = started->process->processId();
    // The first CPU reading is taken after the settling time, so start-up work is left out of the
    // idle figure.
    const double before = cpuSeconds(pid);
    QThread::sleep(idleSeconds);
    const double used = cpuSeconds(pid) - before;
    // Gives the percentage of one CPU, for example 0.30 s over 60 s is 0.500 %.
    std::printf("hidden window over %d s: %.2f s CPU (%.3f %%), resident %.1f MB\n", idleSeconds, used,
                100.0 * used / idleSeconds, residentMb(QString::number(pid)));
    stop(*started->process);
    std::printf("load after idle: %s\n", load().constData());
    return 0;
}
