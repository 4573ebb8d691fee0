/*
 * Registers update-check. The command builds an UpdateService from the deployment options, waits
 * synchronously for one check, then prints the resulting stage and the manifest's version, build
 * and sha256.
 */
#include "update_commands.hpp"

#include "app_command_support.hpp"
#include "event_loop_application.hpp"
#include "usage_error.hpp"

#include <update/update_service.hpp>

#include <ostream>

namespace keln::ctl {
namespace {

int runUpdateCheck(const std::vector<std::string>& args, CtlIo& io)
{
    // onlyFlag reads --silent from the arguments, and silent is passed straight to check.
    const bool silent = onlyFlag(args, "--silent");
    const auto application = ensureApplication();
    UpdateService service(UpdateService::Options::fromDeployment());
    awaitFuture(service.check(silent));
    const auto& info = service.info();
    // With no manifest info, an error raised by the service becomes an InputError (exit code 1).
    // Without an error, the command prints "stage: idle" and returns exitRejected.
    if (!info) {
        if (service.error())
            throw InputError(*service.error());
        io.out << "stage: idle\n";
        return exitRejected;
    }
    // Any stage other than available is printed as upToDate.
    io.out << "stage: " << (service.stage() == UpdateStage::available ? "available" : "upToDate") << '\n'
           << "version: " << info->version << '\n'
           << "build: " << info->build << '\n'
           << "sha256: " << info->sha256 << '\n';
    return exitOk;
}

} // namespace

void addUpdateCommands(CommandLine& commandLine)
{
    commandLine.add({"update-check", "[--silent]",
                     "Проверяет, есть ли новая сборка для Windows, по манифесту сайта KELN VPN.\n"
                     "Печатает «stage: available» или «stage: upToDate» и строки version, build, sha256.\n"
                     "  --silent           как проверка при запуске: при сбое только «stage: idle»\n",
                     runUpdateCheck});
}

} // namespace keln::ctl
