/*
 * Registers four commands that need no service. Each parses a profile from FILE or standard input
 * with TunnelProfile::parse and prints what the application would derive from it: a summary of its
 * fields, the sing-box document, the Xray upstream document or the CONNECT request line. Each
 * handler passes its own Accepts value to parseArguments. Nothing here catches exceptions, so
 * reading and parsing failures reach CommandLine::run.
 */
#include "profile_commands.hpp"

#include "command_arguments.hpp"
#include "input_text.hpp"

#include <documents/connect_request.hpp>
#include <documents/singbox_config.hpp>
#include <documents/xray_config.hpp>
#include <profiles/tunnel_profile.hpp>

#include <ostream>

namespace keln::ctl {
namespace {

int showProfile(const std::vector<std::string>& args, CtlIo& io)
{
    const Arguments parsed = parseArguments(args, Accepts::fileOnly);
    const TunnelProfile profile = TunnelProfile::parse(readInput(parsed.file, io));
    // The fields print one per line as "key: value", the format the profile help text promises.
    io.out << "name: " << profile.name() << '\n'
           << "kind: " << name(profile.kind()) << '\n'
           << "host: " << profile.host() << '\n'
           << "port: " << profile.port() << '\n'
           << "protocol: " << profile.protocolLabel() << '\n';
    return exitOk;
}

int showDocument(const std::vector<std::string>& args, CtlIo& io)
{
    const Arguments parsed = parseArguments(args, Accepts::routingAndUpstream);
    const TunnelProfile profile = TunnelProfile::parse(readInput(parsed.file, io));
    // The upstream flag is forced on whenever the profile itself needs an Xray upstream, so
    // --upstream-socks can only add the flag, never remove it.
    const bool upstreamSocks = parsed.upstreamSocks || profile.needsXrayUpstream();
    io.out << SingboxConfig::build(profile, parsed.options, upstreamSocks, runtimePaths(io)) << '\n';
    return exitOk;
}

int showXray(const std::vector<std::string>& args, CtlIo& io)
{
    const Arguments parsed = parseArguments(args, Accepts::fileOnly);
    const TunnelProfile profile = TunnelProfile::parse(readInput(parsed.file, io));
    // The document is built from the profile alone; routing options do not affect the Xray
    // document.
    io.out << XrayConfig::buildUpstream(profile) << '\n';
    return exitOk;
}

int showConnectLine(const std::vector<std::string>& args, CtlIo& io)
{
    const Arguments parsed = parseArguments(args, Accepts::routing);
    const TunnelProfile profile = TunnelProfile::parse(readInput(parsed.file, io));
    // This is the same connectRequestLine call that the connect command sends, so for the same
    // arguments the printed line matches the sent line.
    io.out << connectRequestLine(profile, parsed.options, runtimePaths(io)) << '\n';
    return exitOk;
}

} // namespace

void addProfileCommands(CommandLine& commandLine)
{
    // The descriptions are assembled from shared help fragments, so editing fileHelp, routingHelp
    // or rulesHelp changes every command that appends them.
    commandLine.add({"profile", "[FILE]",
                     "  Разбирает конфигурацию и печатает профиль: name, kind, host, port и protocol,\n"
                     "  по одной строке «ключ: значение».\n"
                         + std::string(fileHelp),
                     showProfile});
    // document and connect-line take the same routing options; only document also accepts
    // --upstream-socks, which is why it uses Accepts::routingAndUpstream.
    commandLine.add({"document",
                     "[FILE] [--mode everything|ruDirect] [--no-lan] [--ads] [--dns ADDR] [--ipv6]\n"
                     "        [--fragment off|auto|packet|record] [--upstream-socks]",
                     "  Печатает документ sing-box точно так, как он уйдёт службе.\n" + std::string(fileHelp)
                         + routingHelp
                         + "  --upstream-socks   передавать трафик локальному Xray (SOCKS 127.0.0.1:17891);\n"
                           "                     для VLESS через XHTTP это включено всегда\n"
                         + rulesHelp,
                     showDocument});
    commandLine.add({"xray", "[FILE]",
                     "  Печатает документ Xray, который служба запустит перед sing-box (только VLESS).\n"
                         + std::string(fileHelp),
                     showXray});
    commandLine.add({"connect-line",
                     "[FILE] [--mode everything|ruDirect] [--no-lan] [--ads] [--dns ADDR] [--ipv6]\n"
                     "        [--fragment off|auto|packet|record]",
                     "  Печатает строку запроса CONNECT к службе точно так, как её отправит\n"
                     "  приложение, с переводом строки в конце. Режим с Xray (sbx) выбирается\n"
                     "  сам, когда профиль этого требует (VLESS через XHTTP).\n"
                         + std::string(fileHelp) + routingHelp + rulesHelp,
                     showConnectLine});
}

} // namespace keln::ctl
