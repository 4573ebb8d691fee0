#pragma once
#include "client_session.hpp"
#include "command_dispatcher.hpp"
#include "engine_launcher.hpp"
#include "kill_switch.hpp"
#include "os_services.hpp"
#include "pipe_listener.hpp"
#include "sender_check.hpp"
#include "service_log.hpp"
#include "service_state.hpp"
#include "status_reporter.hpp"

namespace keln::service {

// The whole service wired together: what the service entry and console mode
// run, and what the OS layers call back into.
class ServiceCore {
public:
    ServiceCore(OsServices& os, bool trustAnyClient);

    void serveOneClient(PipeListener& listener);
    void serve(PipeConnection& connection) { _session.serve(connection); }
    // Service entry: a block left by an earlier run goes first.
    void starting();
    void watchdogTick();
    // Service stop: sing-box ends, the block is lifted; Xray and a WireGuard
    // tunnel stay as they are.
    void stopping();
    // "--uninstall" lifts the block before removing the service.
    void liftBlock();
    // The service runs on without a watchdog, and says so.
    void watchdogUnavailable();

    CommandDispatcher& dispatcher() { return _dispatcher; }
    ServiceState& state() { return _state; }

private:
    ServiceState _state;
    ServiceLog _log;
    EngineLauncher _engines;
    KillSwitch _killSwitch;
    StatusReporter _status;
    CommandDispatcher _dispatcher;
    SenderCheck _senderCheck;
    ClientSession _session;
};

// The OS services and the core over them, owned together: the watchdog's
// thread shares them, as a stop may give up waiting for it.
struct ServiceInstance {
    ServiceInstance(OsServices services, bool trustAnyClient) : os(std::move(services)), core(os, trustAnyClient) {}
    OsServices os;
    ServiceCore core;
};

} // namespace keln::service
