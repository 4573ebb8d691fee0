/*
 * Registers the health command, which runs the tunnel health check against the current
 * deployment's healthUrls. Each probe's outcome goes to standard output as it arrives, and the
 * overall verdict becomes the exit code.
 */
#include "health_commands.hpp"

#include "event_loop_application.hpp"
#include "usage_error.hpp"

#include <deployment/deployment.hpp>
#include <core/await_future.hpp>
#include <engine/tunnel_health.hpp>

#include <QCoreApplication>

#include <memory>
#include <ostream>

namespace keln::ctl {
namespace {

using namespace std::chrono_literals;

int health(const std::vector<std::string>& args, CtlIo& io)
{
    if (!args.empty())
        throw UsageError("у команды нет аргументов");
    // A missing or broken deployment is reported as a rejection (exit 1), not as a usage error.
    const Deployment* deployment = nullptr;
    try {
        deployment = &Deployment::current();
    } catch (const DeploymentError& error) {
        io.err << error.what() << '\n';
        return exitRejected;
    }
    // Held until return because the check's future needs an event loop to complete; it is null
    // when a test already created the application.
    const auto application = ensureApplication();
    const TunnelHealth check(*deployment);
    AttemptCancellation never;
    const auto& urls = deployment->healthUrls;
    // The callback receives a probe index into healthUrls; at() throws if that index falls outside
    // the list.
    auto result = check.check(never, [&](int probe, const QString& outcome) {
        io.out << urls.at(std::size_t(probe)) << ": " << outcome.toStdString() << '\n';
    }, 10s);
    // The check passes 10s as its time limit, matching the help text.
    const bool healthy = awaitFuture(result);
    // Closed connections are released by deferred deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (healthy) {
        io.out << "healthy\n";
        return exitOk;
    }
    io.err << "Проверка не пройдена: ни один адрес не ответил 204\n";
    return exitRejected;
}

} // namespace

void addHealthCommands(CommandLine& commandLine)
{
    commandLine.add({"health", "",
                     "  Проверяет доступ в интернет (не дольше 10 с) по адресам healthUrls и печатает, кто\n"
                     "  что ответил. Код выхода 0, если хоть один ответил 204, иначе 1.\n",
                     health});
}

} // namespace keln::ctl
