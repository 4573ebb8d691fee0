#pragma once
// The arguments the profile and service commands share: the input file and
// the routing options.
#include "ctl_io.hpp"

#include <documents/routing_options.hpp>
#include <documents/runtime_paths.hpp>

#include <string>
#include <vector>

namespace keln::ctl {

enum class Accepts { fileOnly, routing, routingAndUpstream };

struct Arguments {
    std::string file;
    RoutingOptions options;
    bool upstreamSocks = false;
};

// Help text for these arguments.
inline constexpr const char* fileHelp =
    "  FILE               файл WireGuard (.conf) или файл со ссылкой vless://;\n"
    "                     без FILE или с «-» текст читается из стандартного ввода\n";

inline constexpr const char* routingHelp =
    "  --mode M           everything — весь трафик через VPN, ruDirect — российские сайты\n"
    "                     напрямую (по умолчанию ruDirect)\n"
    "  --no-lan           локальная сеть тоже через VPN (по умолчанию она напрямую)\n"
    "  --ads              блокировать рекламу\n"
    "  --dns ADDR         DNS-сервер в туннеле (по умолчанию 1.1.1.1)\n"
    "  --ipv6             выдать туннелю адрес IPv6\n"
    "  --fragment F       off, auto, packet или record: фрагментация TLS (по умолчанию auto,\n"
    "                     в документе auto равно off)\n";

inline constexpr const char* rulesHelp =
    "  Наборы правил geosite-ru.srs, geoip-ru.srs и geosite-ads.srs берутся из папки\n"
    "  KELN_RULES_DIR, а без неё — из runtime/rules рядом с программой; отсутствующий\n"
    "  набор и правила, которым он нужен, пропускаются.\n";

// Throws UsageError.
Arguments parseArguments(const std::vector<std::string>& args, Accepts accepts);

// The rules folder as the application finds it.
RuntimePaths runtimePaths(const CtlIo& io);

} // namespace keln::ctl
