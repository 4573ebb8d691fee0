/*
 * Registers commands that send one text request line to the running service through
 * KelnServiceClient and report the reply. simple builds the fixed requests, killswitch appends its
 * on/off word, and connect builds a CONNECT line from a parsed profile. Every path ends in
 * request, which turns a VpnServiceException into its message and exit 1.
 */
#include "service_commands.hpp"

#include "command_arguments.hpp"
#include "input_text.hpp"
#include "usage_error.hpp"

#include <documents/connect_request.hpp>
#include <engine/keln_service_client.hpp>
#include <profiles/tunnel_profile.hpp>
#include <service_client/vpn_service_exception.hpp>

#include <ostream>

namespace keln::ctl {
namespace {

// Sends one request and prints its body, or "OK" when there is none to show.
int request(const std::string& line, CtlIo& io, bool printBody)
{
    try {
        // The reply is fetched even when it will not be printed, so an error raised by the send
        // still reaches the catch.
        const QString body = KelnServiceClient().send(QString::fromStdString(line)).result();
        if (!printBody) {
            io.out << "OK\n";
            return exitOk;
        }
        const std::string text = body.toStdString();
        io.out << text;
        // A newline is added only when the body lacks one, and an empty body prints nothing.
        if (!text.empty() && text.back() != '\n')
            io.out << '\n';
        return exitOk;
    } catch (const VpnServiceException& error) {
        io.err << error.message() << '\n';
        return exitRejected;
    }
}

Command simple(const char* name, const char* line, bool printBody, const char* description)
{
    // The lambda captures the const char* line by value; it points at a string literal from
    // addServiceCommands, which has static storage.
    return {name, "", description, [line, printBody](const std::vector<std::string>& args, CtlIo& io) {
                if (!args.empty())
                    throw UsageError("лишний аргумент «" + args.front() + "»");
                return request(line, io, printBody);
            }};
}

int killSwitch(const std::vector<std::string>& args, CtlIo& io)
{
    // Exactly one argument, "on" or "off", is forwarded verbatim as KILLSWITCH on or KILLSWITCH
    // off.
    if (args.size() != 1 || (args[0] != "on" && args[0] != "off"))
        throw UsageError("нужно ровно одно слово: on или off");
    return request("KILLSWITCH " + args[0], io, false);
}

int connect(const std::vector<std::string>& args, CtlIo& io)
{
    const Arguments parsed = parseArguments(args, Accepts::routing);
    const TunnelProfile profile = TunnelProfile::parse(readInput(parsed.file, io));
    // This uses the same connectRequestLine call as connect-line, so that command shows exactly
    // what this one sends; the reply body is not printed.
    return request(connectRequestLine(profile, parsed.options, runtimePaths(io)), io, false);
}

} // namespace

void addServiceCommands(CommandLine& commandLine)
{
    commandLine.add(simple("ping", "PING", false, "  Проверяет, что служба KELN VPN отвечает.\n"));
    commandLine.add(simple("version", "VERSION", true, "  Печатает версию службы.\n"));
    commandLine.add(simple("status", "STATUS", true,
                           "  Печатает состояние туннеля так, как его сообщает служба.\n"));
    commandLine.add(simple("log", "LOG", true, "  Печатает последние строки журнала движка.\n"));
    commandLine.add(simple("disconnect", "DISCONNECT", false,
                           "  Останавливает туннель и снимает блокировку аварийного выключателя.\n"));
    commandLine.add({"killswitch", "on|off",
                     "  Включает или выключает аварийный выключатель службы.\n", killSwitch});
    commandLine.add({"connect",
                     "[FILE] [--mode everything|ruDirect] [--no-lan] [--ads] [--dns ADDR] [--ipv6]\n"
                     "        [--fragment off|auto|packet|record]",
                     "  Подключает профиль через службу: отправляет ей ту же строку CONNECT,\n"
                     "  что печатает connect-line.\n"
                         + std::string(fileHelp) + routingHelp + rulesHelp,
                     connect});
}

} // namespace keln::ctl
