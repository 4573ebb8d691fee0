/*
 * Builds the service's parts over the OS services and routes each OS event to them. Every event
 * but a client connection takes the shared command lock, so watchdog ticks, the stop and block
 * lifting never run alongside a command.
 */
#include "service_core.hpp"

#include "service_texts.hpp"

#include <mutex>

namespace keln::service {

// The members are initialized in their declaration order, and the list is written in that same
// order; each part gets references only to parts declared before it, such as _state, _engines and
// _killSwitch.
ServiceCore::ServiceCore(OsServices& os, bool trustAnyClient)
    : _log(*os.dataFolder, os.paths, *os.clock),
      _engines(_state, os.paths, *os.dataFolder, *os.processes, *os.files, *os.wireguard),
      _killSwitch(_state, *os.firewall, *os.dataFolder, _log, *os.clock),
      _status(_state, _engines, *os.wireguard, *os.counters, _killSwitch, *os.clock),
      _dispatcher(_state, os.paths, _engines, _killSwitch, _status),
      _senderCheck(os.paths, *os.peers, trustAnyClient), _session(_dispatcher, _senderCheck)
{
}

void ServiceCore::serveOneClient(PipeListener& listener)
{
    if (auto connection = listener.accept())
        _session.serve(*connection);
}

void ServiceCore::starting() { liftBlock(); }

void ServiceCore::watchdogTick()
{
    std::lock_guard lock(_state.commandLock);
    _killSwitch.watchdogTick();
}

void ServiceCore::stopping()
{
    std::lock_guard lock(_state.commandLock);
    _engines.stopSingbox();
    _killSwitch.liftBlock();
}

void ServiceCore::watchdogUnavailable()
{
    std::lock_guard lock(_state.commandLock);
    _log.append(texts::watchdogUnavailable);
}

void ServiceCore::liftBlock()
{
    std::lock_guard lock(_state.commandLock);
    _killSwitch.liftBlock();
}

} // namespace keln::service
