#include "profile_commands.hpp"

#include "input_text.hpp"
#include "usage_error.hpp"

#include <vpn/connect_request.hpp>
#include <vpn/routing_options.hpp>
#include <vpn/runtime_paths.hpp>
#include <vpn/singbox_config.hpp>
#include <vpn/tunnel_profile.hpp>
#include <vpn/xray_config.hpp>

#include <ostream>

namespace keln::ctl {
namespace {

enum class Accepts { fileOnly, routing, routingAndUpstream };

struct Arguments {
    std::string file;
    RoutingOptions options;
    bool upstreamSocks = false;
};

std::string valueOf(const std::vector<std::string>& args, std::size_t& i, const std::string& option)
{
    if (i + 1 >= args.size())
        throw UsageError("у " + option + " нет значения");
    return args[++i];
}

Arguments parseArguments(const std::vector<std::string>& args, Accepts accepts)
{
    Arguments parsed;
    bool haveFile = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::string inlineValue;
        bool hasInlineValue = false;
        if (arg.rfind("--", 0) == 0) {
            if (const std::size_t eq = arg.find('='); eq != std::string::npos) {
                inlineValue = arg.substr(eq + 1);
                hasInlineValue = true;
                arg.resize(eq);
            }
        }
        auto value = [&] { return hasInlineValue ? inlineValue : valueOf(args, i, arg); };
        auto flag = [&] {
            if (hasInlineValue)
                throw UsageError("у " + arg + " не бывает значения");
            return true;
        };
        const bool routing = accepts != Accepts::fileOnly;

        if (arg == "-" || arg.empty() || arg.front() != '-') {
            if (haveFile)
                throw UsageError("лишний аргумент «" + arg + "»: файл уже указан");
            parsed.file = arg;
            haveFile = true;
        } else if (routing && arg == "--mode") {
            const std::string mode = value();
            const auto named = routingModeNamed(mode);
            if (!named)
                throw UsageError("--mode принимает everything или ruDirect, а не «" + mode + "»");
            parsed.options.mode = *named;
        } else if (routing && arg == "--no-lan") {
            parsed.options.lanAccess = !flag();
        } else if (routing && arg == "--ads") {
            parsed.options.blockAds = flag();
        } else if (routing && arg == "--dns") {
            parsed.options.customDns = value();
        } else if (routing && arg == "--ipv6") {
            parsed.options.ipv6 = flag();
        } else if (routing && arg == "--fragment") {
            const std::string fragment = value();
            const auto named = tlsFragmentNamed(fragment);
            if (!named)
                throw UsageError("--fragment принимает off, auto, packet или record, а не «" + fragment + "»");
            parsed.options.fragment = *named;
        } else if (accepts == Accepts::routingAndUpstream && arg == "--upstream-socks") {
            parsed.upstreamSocks = flag();
        } else {
            throw UsageError("неизвестный параметр " + arg);
        }
    }
    return parsed;
}

RuntimePaths runtimePaths(CtlIo& io)
{
    return RuntimePaths(io.exeDir, io.environment(RuntimePaths::rulesDirVariable));
}

int showProfile(const std::vector<std::string>& args, CtlIo& io)
{
    const Arguments parsed = parseArguments(args, Accepts::fileOnly);
    const TunnelProfile profile = TunnelProfile::parse(readInput(parsed.file, io));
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
    const bool upstreamSocks = parsed.upstreamSocks || profile.needsXrayUpstream();
    io.out << SingboxConfig::build(profile, parsed.options, upstreamSocks, runtimePaths(io)) << '\n';
    return exitOk;
}

int showXray(const std::vector<std::string>& args, CtlIo& io)
{
    const Arguments parsed = parseArguments(args, Accepts::fileOnly);
    const TunnelProfile profile = TunnelProfile::parse(readInput(parsed.file, io));
    io.out << XrayConfig::buildUpstream(profile) << '\n';
    return exitOk;
}

int showConnectLine(const std::vector<std::string>& args, CtlIo& io)
{
    const Arguments parsed = parseArguments(args, Accepts::routing);
    const TunnelProfile profile = TunnelProfile::parse(readInput(parsed.file, io));
    io.out << connectRequestLine(profile, parsed.options, runtimePaths(io)) << '\n';
    return exitOk;
}

constexpr const char* fileHelp =
    "  FILE               файл WireGuard (.conf) или файл со ссылкой vless://;\n"
    "                     без FILE или с «-» текст читается из стандартного ввода\n";

constexpr const char* routingHelp =
    "  --mode M           everything — весь трафик через VPN, ruDirect — российские сайты\n"
    "                     напрямую (по умолчанию ruDirect)\n"
    "  --no-lan           локальная сеть тоже через VPN (по умолчанию она напрямую)\n"
    "  --ads              блокировать рекламу\n"
    "  --dns ADDR         DNS-сервер в туннеле (по умолчанию 1.1.1.1)\n"
    "  --ipv6             выдать туннелю адрес IPv6\n"
    "  --fragment F       off, auto, packet или record: фрагментация TLS (по умолчанию auto,\n"
    "                     в документе auto равно off)\n";

constexpr const char* rulesHelp =
    "  Наборы правил geosite-ru.srs, geoip-ru.srs и geosite-ads.srs берутся из папки\n"
    "  KELN_RULES_DIR, а без неё — из runtime/rules рядом с программой; отсутствующий\n"
    "  набор и правила, которым он нужен, пропускаются.\n";

} // namespace

void addProfileCommands(CommandLine& commandLine)
{
    commandLine.add({"profile", "[FILE]",
                     "  Разбирает конфигурацию и печатает профиль: name, kind, host, port и protocol,\n"
                     "  по одной строке «ключ: значение».\n"
                         + std::string(fileHelp),
                     showProfile});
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
