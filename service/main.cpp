// KelnVpnService: its own installer, a system service, and in "--console" mode
// a foreground server for development and outside checks.
#include "os/service_platform.hpp"
#include "src/service_core.hpp"

#include <cstring>
#include <iostream>
#include <string>

using namespace keln::service;

namespace {

// Builds the console-mode OS services, listens on the console endpoint and serves clients in a
// loop with no exit, so the process ends only when it is stopped from outside, such as by Ctrl+C.
int runConsole(bool trustAnyClient)
{
    auto os = platform::makeOsServices(platform::RunMode::console);
    const auto endpoint = platform::consoleEndpoint();
    auto listener = platform::makeConsoleListener(endpoint);
    ServiceCore core(os, trustAnyClient);
    std::cout << "KELN VPN Service in console mode. Ctrl+C to exit.\n" << std::flush;
    std::cerr << "Endpoint: " << endpoint << "\nData folder: " << os.paths.dataDirectory.string() << "\n";
    if (trustAnyClient)
        std::cerr << "WARNING: --trust-any-client: requests from any program are accepted. "
                     "Use this only for development.\n";
    std::cerr << std::flush;
    // Each pass hands the listener to the core; nothing in this loop ever breaks out of it.
    for (;;)
        core.serveOneClient(*listener);
}

} // namespace

int main(int argc, char** argv)
{
    // With no argument the command is empty and falls through to the service path below.
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "--install")
        return platform::installService(std::cout);
    if (command == "--uninstall") {
        // No firewall block may outlive the service.
        platform::liftBlockBeforeUninstall();
        return platform::uninstallService(std::cout);
    }
    if (command == "--console") {
        bool trustAnyClient = false;
        // The flag is recognised in any position after --console; every other extra argument is
        // ignored.
        for (int i = 2; i < argc; ++i)
            trustAnyClient = trustAnyClient || std::strcmp(argv[i], "--trust-any-client") == 0;
        return runConsole(trustAnyClient);
    }
    // An empty result falls through to the usage hint and exit code 1.
    if (const auto code = platform::runAsService())
        return *code;
    std::cout << "Run as a service. Use --install.\n";
    return 1;
}
