/*
 * Parses one HOST:PORT argument and runs ReachProbe::inspect on it. On success it prints the
 * connect time in milliseconds; on failure it prints the reason and any OS error code and exits
 * with 1.
 */
#include "probe_commands.hpp"

#include "usage_error.hpp"

#include <netcheck/reach_probe.hpp>

#include <charconv>
#include <ostream>

namespace keln::ctl {
namespace {

struct HostPort {
    std::string host;
    int port = 0;
};

// "host:443", "203.0.113.7:443" or "[2001:db8::1]:443".
HostPort parseHostPort(const std::string& text)
{
    // The last colon splits off the port, so an unbracketed IPv6 address such as 2001:db8::1:443
    // would split inside the address; the bracket check below refuses it.
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0)
        throw UsageError("нужен адрес вида ХОСТ:ПОРТ");
    std::string host = text.substr(0, colon);
    // Example: "[2001:db8::1]:443" gives host "2001:db8::1", while "[]:443" leaves an empty host
    // that is rejected below.
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    else if (host.find(':') != std::string::npos)
        throw UsageError("адрес IPv6 пишется в квадратных скобках: [2001:db8::1]:443");
    const std::string portText = text.substr(colon + 1);
    int port = 0;
    const auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
    // from_chars must consume the whole port text, so "443x", "" and "+443" all fail, as do 0 and
    // 70000.
    if (host.empty() || ec != std::errc{} || end != portText.data() + portText.size() || port < 1 || port > 65535)
        throw UsageError("нужен адрес вида ХОСТ:ПОРТ с портом от 1 до 65535");
    return {host, port};
}

int probe(const std::vector<std::string>& args, CtlIo& io)
{
    if (args.size() != 1)
        throw UsageError("нужен ровно один адрес ХОСТ:ПОРТ");
    const auto target = parseHostPort(args.front());
    const auto result = ReachProbe::inspect(target.host, target.port);
    if (result.reach == Reach::ok) {
        io.out << result.elapsedMs << '\n';
        return exitOk;
    }
    io.err << target.host << ':' << target.port << " недоступен: " << result.detail;
    if (result.osCode)
        io.err << " (код ошибки ОС " << *result.osCode << ')';
    io.err << '\n';
    return exitRejected;
}

} // namespace

void addProbeCommands(CommandLine& commandLine)
{
    commandLine.add({"probe", "HOST:PORT",
                     "  Подключается к TCP-порту (не дольше 4 с) и печатает время подключения в миллисекундах.\n"
                     "  Если не удалось: причина и код ошибки ОС в стандартный поток ошибок, код выхода 1.\n",
                     probe});
}

} // namespace keln::ctl
