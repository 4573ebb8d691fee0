/*
 * Runs the up command: it reads a profile, connects it through a VpnEngine and holds the tunnel
 * inside a local Qt event loop until a stop request, a failure or a dropped tunnel ends it.
 * UpSession owns the engine, the loop, a once-a-second rate timer and the traffic meter. run
 * launches the start coroutine, the engine's changed signal drives onChanged, and the stop-request
 * watcher calls stop. The exit code is set only in finish, which keeps the first code it is given
 * and quits the loop, so run returns whichever outcome arrived first.
 */
#include "up_command.hpp"

#include "command_arguments.hpp"
#include "event_loop_application.hpp"
#include "input_text.hpp"
#include "platform/stop_request.hpp"

#include <core/future_coroutine.hpp>
#include <engine/vpn_engine.hpp>
#include <netcheck/traffic_meter.hpp>
#include <profiles/tunnel_profile.hpp>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <ostream>

namespace keln::ctl {
namespace {

constexpr std::string_view tunnelDropped = "Туннель оборвался: сервер или движок перестали отвечать.";

// Two decimals and a unit, so 12.345 prints as "12.35" followed by the unit text.
std::string rate(double mbps)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", mbps);
    return std::string(buffer) + " Мбит/с";
}

class UpSession {
public:
    UpSession(TunnelProfile profile, VpnEngine::Parts parts, const RoutingOptions& routing, CtlIo& io)
        : _profile(std::move(profile)), _engine(std::move(parts)), _io(io)
    {
        // Routing is set at construction, before start can call connect with the profile.
        _engine.setRouting(routing);
        QObject::connect(&_engine, &VpnEngine::changed, &_engine, [this] { onChanged(); });
        QObject::connect(&_rates, &QTimer::timeout, &_engine, [this] { printRates(); });
        // The clock starts here and gives printRates a monotonic time base for the meter.
        _clock.start();
    }

    int run()
    {
        // The watcher is kept for the whole of run, so Ctrl+C or SIGTERM calls stop at any point,
        // even during initialize or connect.
        const auto watch = watchStopRequests([this] { stop(); });
        start();
        // start may already have called finish before its first suspension. A quit issued before
        // exec would not end a later exec, so the loop is entered only while no code is set.
        if (!_exitCode)
            _loop.exec();
        // The loop is quit only by finish, which sets the code first, so the optional holds a
        // value here.
        return *_exitCode;
    }

private:
    // Initializes the engine and then connects the profile. After each await it checks _stopping,
    // because a stop request may arrive meanwhile, and stop then decides the exit code. A connect
    // that does not end in the connected state prints the engine's last error and exits rejected.
    // On success, _connected arms the drop detection in onChanged and the rate timer fires every
    // 1000 ms.
    QFuture<void> start()
    {
        co_await awaitOn(_engine.initialize(), &_engine);
        if (_stopping)
            co_return;
        co_await awaitOn(_engine.connect(_profile), &_engine);
        if (_stopping)
            co_return;
        if (_engine.state() != EngineState::connected) {
            _io.err << _engine.lastError().value_or(QString()).toStdString() << '\n';
            finish(exitRejected);
            co_return;
        }
        _connected = true;
        _rates.start(1000);
    }

    QFuture<void> stop()
    {
        // Repeated requests, such as a second Ctrl+C, return here, so disconnect is awaited only
        // once.
        if (_stopping)
            co_return;
        _stopping = true;
        _rates.stop();
        co_await awaitOn(_engine.disconnect(), &_engine);
        // A disconnect that leaves the engine failed exits rejected with the engine's error; any
        // other end state exits 0. If start already called finish, these calls change nothing.
        if (_engine.state() == EngineState::failed) {
            _io.err << _engine.lastError().value_or(QString()).toStdString() << '\n';
            finish(exitRejected);
        } else {
            finish(exitOk);
        }
    }

    void onChanged()
    {
        const EngineState state = _engine.state();
        // Only changes are printed. _shown starts as disconnected, so an initial disconnected
        // notification prints nothing.
        if (_shown != state) {
            _shown = state;
            _io.out << "state: " << name(state) << std::endl;
        }
        // A disconnected state counts as a drop only after a successful connect and outside a
        // requested stop. That tells a lost tunnel apart from the user's Ctrl+C.
        if (_connected && !_stopping && state == EngineState::disconnected) {
            _rates.stop();
            _io.err << tunnelDropped << '\n';
            finish(exitRejected);
        }
    }

    void printRates()
    {
        const TunnelStats& stats = _engine.stats();
        // The meter gets the connected flag, the elapsed nanoseconds and the engine's cumulative
        // rx/tx byte counters. Nothing is printed until it reports valid rates.
        _meter.sample(_engine.state() == EngineState::connected, std::chrono::nanoseconds(_clock.nsecsElapsed()),
                      stats.rx, stats.tx);
        if (!_meter.valid)
            return;
        _io.out << "↓ " << rate(_meter.rxMbps) << "  ↑ " << rate(_meter.txMbps) << "  получено "
                << TunnelStats::formatBytes(stats.rx) << ", отправлено " << TunnelStats::formatBytes(stats.tx)
                << std::endl;
    }

    void finish(int code)
    {
        // First code wins: a later stop or drop cannot overwrite a code that was already chosen.
        if (_exitCode)
            return;
        _exitCode = code;
        _loop.quit();
    }

    TunnelProfile _profile;
    VpnEngine _engine;
    CtlIo& _io;
    QEventLoop _loop;
    QTimer _rates;
    QElapsedTimer _clock;
    TrafficMeter _meter;
    EngineState _shown = EngineState::disconnected;
    std::optional<int> _exitCode;
    bool _connected = false;
    bool _stopping = false;
};

int up(const std::vector<std::string>& args, CtlIo& io)
{
    // Only routing options are accepted besides the input file. The profile text comes from that
    // file or from io, and it is parsed before the Qt application is created.
    const Arguments arguments = parseArguments(args, Accepts::routing);
    const std::string text = readInput(arguments.file, io);
    TunnelProfile profile = TunnelProfile::parse(text);
    // The application object is held in a local for the whole session, since the engine and the
    // event loop run under it.
    const auto application = ensureApplication();
    VpnEngine::Parts parts;
    parts.paths = runtimePaths(io);
    // Besides the runtime paths, parts keeps its defaults.
    UpSession session(std::move(profile), std::move(parts), arguments.options, io);
    return session.run();
}

} // namespace

void addUpCommand(CommandLine& commandLine)
{
    // Registers the name, the usage line, the help text with the shared file, routing and rules
    // help appended, and the handler up.
    commandLine.add({"up",
                     "[FILE] [--mode everything|ruDirect] [--no-lan] [--ads] [--dns ADDR]\n"
                     "        [--fragment off|auto|packet|record]",
                     "  Подключает профиль так же, как приложение: проверка TCP, попытки с разной\n"
                     "  фрагментацией TLS, ожидание туннеля и проверка доступа в интернет. Печатает каждую\n"
                     "  смену состояния и раз в секунду скорость; Ctrl+C или SIGTERM отключают туннель\n"
                     "  (код 0). Неудача — код 1 и причина по-русски.\n"
                         + std::string(fileHelp) + routingHelp + rulesHelp,
                     up});
}

} // namespace keln::ctl
