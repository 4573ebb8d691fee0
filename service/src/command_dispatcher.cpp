/*
 * Turns a request line into a reply: the first word chooses the command and the rest is its
 * argument. Each command runs under the shared command lock. Connect decodes each Base64
 * configuration, checks it as the chosen document kind, and then asks the engine launcher to start
 * the tunnel. Disconnect stops all engines, clears the up flag and lifts the block.
 */
#include "command_dispatcher.hpp"

#include "document_check.hpp"
#include "engine_log.hpp"
#include "service_texts.hpp"

#include <keln/base64.hpp>
#include <mutex>

namespace keln::service {

namespace {

constexpr std::size_t logReplyLines = 80;

std::string err(std::string_view message) { return "ERR " + std::string(message); }

// A payload must be standard Base64 of at least one byte.
std::optional<std::string> payload(std::string_view text)
{
    auto bytes = keln::base64::decode(text);
    // Invalid Base64 and an empty decoded result are both refused.
    if (!bytes || bytes->empty())
        return std::nullopt;
    return bytes;
}

} // namespace

CommandDispatcher::CommandDispatcher(ServiceState& state, const ServicePaths& paths, EngineLauncher& engines,
                                     KillSwitch& killSwitch, StatusReporter& status)
    : _state(state), _paths(paths), _engines(engines), _killSwitch(killSwitch), _status(status)
{
}

std::string CommandDispatcher::dispatchCommand(std::string_view line)
{
    const auto space = line.find(' ');
    const std::string_view command = line.substr(0, space);
    // No space means no argument. For example, "KILLSWITCH on" gives command "KILLSWITCH" and
    // argument "on".
    const std::string_view argument = space == std::string_view::npos ? std::string_view{} : line.substr(space + 1);

    // The lock is held across the whole command, so two commands dispatched here never run at
    // once.
    std::lock_guard lock(_state.commandLock);
    if (command == "PING")
        return "OK";
    if (command == "VERSION")
        return "OK " + keln::base64::encode(texts::version);
    if (command == "CONNECT")
        return handleConnect(argument);
    if (command == "DISCONNECT")
        return handleDisconnect();
    if (command == "STATUS")
        return _status.statusReply();
    if (command == "KILLSWITCH")
        return handleKillSwitch(argument);
    if (command == "LOG")
        return "OK " + keln::base64::encode(readLogTail(_paths.engineLogPath(), logReplyLines));
    return err(texts::unknownCommand);
}

std::string CommandDispatcher::handleConnect(std::string_view arguments)
{
    const auto space = arguments.find(' ');
    // The form is "<mode> <payload>", or "sbx <xray> <singbox>" with two payloads.
    if (space == std::string_view::npos)
        return err(texts::noTunnelType);
    const std::string_view mode = arguments.substr(0, space);
    const std::string_view rest = arguments.substr(space + 1);

    if (mode == "sbx") {
        const auto second = rest.find(' ');
        if (second == std::string_view::npos)
            return err(texts::badConfiguration);
        const auto xray = payload(rest.substr(0, second));
        const auto singbox = payload(rest.substr(second + 1));
        if (!xray || !singbox)
            return err(texts::badConfiguration);
        // Both documents are checked, xray first, before anything starts.
        if (auto problem = documentProblem(DocumentKind::xray, *xray))
            return err(*problem);
        if (auto problem = documentProblem(DocumentKind::singbox, *singbox))
            return err(*problem);
        return _engines.startXrayThenSingbox(*xray, *singbox);
    }

    // The payload is decoded before the mode is matched, so an unknown mode with a bad payload
    // reports a bad configuration.
    const auto document = payload(rest);
    if (!document)
        return err(texts::badConfiguration);
    if (mode == "wg") {
        if (auto problem = documentProblem(DocumentKind::wireguard, *document))
            return err(*problem);
        return _engines.startWireguard(*document);
    }
    if (mode == "sb") {
        if (auto problem = documentProblem(DocumentKind::singbox, *document))
            return err(*problem);
        return _engines.startSingbox(*document, false);
    }
    // The unknown mode is appended to the error message.
    return err(texts::unknownTunnelType) + std::string(mode);
}

std::string CommandDispatcher::handleDisconnect()
{
    _engines.stopAllEngines();
    _state.wasUp = false;
    _killSwitch.liftBlock();
    return "OK";
}

std::string CommandDispatcher::handleKillSwitch(std::string_view argument)
{
    if (argument == "on") {
        // Turning the kill switch on only records the choice; no block is engaged here.
        _state.killSwitchEnabled = true;
        return "OK";
    }
    if (argument == "off") {
        _state.killSwitchEnabled = false;
        // Turning it off also lifts any block in place at once.
        _killSwitch.liftBlock();
        return "OK";
    }
    return err(texts::killSwitchArgument);
}

} // namespace keln::service
