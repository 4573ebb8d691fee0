/*
 * Starts and stops the engines for a CONNECT. Each start first writes its document through a
 * protected write into the prepared data folder, then stops what ran before, launches the program
 * and waits briefly. A process still running after the wait counts as started and is kept in the
 * shared state, whose mode records what runs. Xray is started before sing-box and stopped again if
 * sing-box does not come up. WireGuard runs as an installed tunnel rather than a kept process.
 */
#include "engine_launcher.hpp"

#include "engine_log.hpp"
#include "service_texts.hpp"

#include <keln/text.hpp>

#include <filesystem>

namespace keln::service {

namespace {

using namespace std::chrono_literals;
// How long a fresh engine must stay alive to count as started; an exit inside the window becomes
// an error reply carrying the exit code.
constexpr auto singboxStartWait = 3000ms;
constexpr auto xrayStartWait = 1500ms;
// How many trailing log lines a sing-box failure reply quotes.
constexpr std::size_t failureTailLines = 6;

std::string err(std::string_view message) { return "ERR " + std::string(message); }

bool programExists(const std::filesystem::path& program)
{
    std::error_code ec;
    return std::filesystem::exists(program, ec);
}

// Resetting after terminate leaves the slot empty, so a later stop of the same engine does
// nothing.
void terminate(std::unique_ptr<EngineProcess>& process)
{
    if (process) {
        process->terminate();
        process.reset();
    }
}

} // namespace

EngineLauncher::EngineLauncher(ServiceState& state, const ServicePaths& paths, DataFolder& folder,
                               ProcessLauncher& processes, ProtectedFiles& files, WireguardTunnel& wireguard)
    : _state(state), _paths(paths), _folder(folder), _processes(processes), _files(files), _wireguard(wireguard)
{
}

std::optional<std::string> EngineLauncher::writeDocument(std::string_view fileName, std::string_view bytes)
{
    if (!_folder.prepare())
        return err(texts::createFailed);
    // Each failure kind gets its own text; write, and any value the switch does not match, falls
    // through to the generic write-failed reply.
    const auto failure = _files.write(_paths.dataFile(fileName), bytes);
    if (!failure)
        return std::nullopt;
    switch (*failure) {
    case ProtectedWriteError::descriptor: return err(texts::descriptorFailed);
    case ProtectedWriteError::create: return err(texts::createFailed);
    case ProtectedWriteError::write: break;
    }
    return err(texts::writeFailed);
}

std::string EngineLauncher::startSingbox(std::string_view config, bool withXray)
{
    // The document is written before anything is stopped, so a refused write leaves the running
    // engines untouched.
    if (auto failure = writeDocument("singbox.json", config))
        return *failure;
    // Paired with xray, only the previous sing-box and the tunnel are stopped: the xray just
    // started by startXrayThenSingbox must keep running.
    if (withXray) {
        stopSingbox();
        removeTunnelService();
    } else {
        stopAllEngines();
    }
    const auto program = _paths.program("sing-box");
    if (!programExists(program))
        return err(texts::noSingbox);
    auto started = _processes.startEngine(program, _paths.dataFile("singbox.json"), _paths.engineLogPath(),
                                          _paths.dataDirectory);
    if (!started.process)
        return err(texts::singboxStartFailed) + std::to_string(started.errorCode);
    _state.singboxProcess = std::move(started.process);
    // No exit code within the wait means the engine is taken as running; mode becomes "sbx" or
    // "sb".
    const auto exitCode = _state.singboxProcess->waitForExit(singboxStartWait);
    if (!exitCode) {
        _state.mode = withXray ? "sbx" : "sb";
        return "OK";
    }
    // Example: an exit code of 1 with a log gives "ERR " plus the text, "1.", a newline and the
    // last six non-empty log lines, repaired as UTF-8 since log bytes are arbitrary.
    _state.singboxProcess.reset();
    std::string reply = err(texts::singboxExited) + std::to_string(*exitCode);
    const auto tail = readLogTail(_paths.engineLogPath(), failureTailLines);
    if (!tail.empty())
        reply += ".\n" + keln::text::repairUtf8(tail);
    return reply;
}

std::string EngineLauncher::startXrayThenSingbox(std::string_view xrayConfig, std::string_view singboxConfig)
{
    if (auto failure = writeDocument("xray.json", xrayConfig))
        return *failure;
    stopAllEngines();
    const auto program = _paths.program("xray");
    if (!programExists(program))
        return err(texts::noXray);
    auto started = _processes.startEngine(program, _paths.dataFile("xray.json"), _paths.dataFile("xray.log"),
                                          _paths.dataDirectory);
    if (!started.process)
        return err(texts::xrayStartFailed) + std::to_string(started.errorCode);
    _state.xrayProcess = std::move(started.process);
    if (const auto exitCode = _state.xrayProcess->waitForExit(xrayStartWait)) {
        _state.xrayProcess.reset();
        return err(texts::xrayExited) + std::to_string(*exitCode);
    }
    // Sing-box goes second with withXray set so it leaves this xray alone; any reply other than OK
    // stops xray too, so a failed pair leaves neither engine from this call running.
    std::string reply = startSingbox(singboxConfig, true);
    if (reply != "OK")
        stopXray();
    return reply;
}

std::string EngineLauncher::startWireguard(std::string_view config)
{
    if (auto failure = writeDocument("keln.conf", config))
        return *failure;
    stopAllEngines();
    const auto run = _wireguard.install(_paths.dataFile("keln.conf"));
    if (!run.started)
        return err(texts::wireguardStartFailed);
    // The install ran but reported failure; its exit code and output go into the reply.
    if (run.exitCode != 0)
        return err(texts::wireguardExited) + std::to_string(run.exitCode) + ": " + keln::text::repairUtf8(run.output);
    _state.mode = "wg";
    return "OK";
}

void EngineLauncher::stopAllEngines()
{
    stopSingbox();
    stopXray();
    removeTunnelService();
    // Mode is reset only after all three stops, whatever each of them did.
    _state.mode = "none";
}

void EngineLauncher::stopSingbox() { terminate(_state.singboxProcess); }

void EngineLauncher::stopXray() { terminate(_state.xrayProcess); }

void EngineLauncher::removeTunnelService() { _wireguard.remove(); }

} // namespace keln::service
