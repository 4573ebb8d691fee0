/*
 * Registers the subscription command, whose two subcommands both end in printProfiles. decode
 * reads a saved provider response from FILE or standard input, and fetch downloads one with
 * downloadSubscription. printProfiles runs SubscriptionDecoder::decode and prints one
 * tab-separated line per profile, then the skipped count.
 */
#include "subscription_commands.hpp"

#include "input_text.hpp"
#include "subscription_download.hpp"
#include "usage_error.hpp"

#include <catalogue/subscription_decoder.hpp>
#include <catalogue/subscription_messages.hpp>

#include <ostream>

namespace keln::ctl {
namespace {

// Room for the white space around a body at the cap; the decoder checks the
// cap itself on the trimmed text.
constexpr InputLimit subscriptionLimit{2 * SubscriptionDecoder::maxBytes, subscription_messages::fileTooLarge};

void printProfiles(const std::string& body, std::ostream& out)
{
    const auto result = SubscriptionDecoder::decode(body);
    for (const auto& profile : result.profiles) {
        const std::string host = profile.host();
        // Any colon in the host marks an IPv6 address, which is bracketed so the port stays
        // separable: host 2001:db8::1 with port 443 prints [2001:db8::1]:443.
        const bool bracket = host.find(':') != std::string::npos;
        out << profile.name() << '\t' << name(profile.kind()) << '\t' << (bracket ? "[" : "") << host
            << (bracket ? "]" : "") << ':' << profile.port() << '\n';
    }
    // The skipped line is printed even when nothing decoded, so the output always ends with it.
    out << "skipped: " << result.skipped << '\n';
}

int decode(const std::vector<std::string>& args, CtlIo& io)
{
    // With two or more arguments, the second one is named as the extra argument.
    if (args.size() > 1)
        throw UsageError("лишний аргумент «" + args[1] + "»: файл уже указан");
    // A lone "-" passes as the standard-input marker; any longer argument starting with a dash is
    // an unknown option.
    if (!args.empty() && args[0].size() > 1 && args[0].front() == '-')
        throw UsageError("неизвестный параметр " + args[0]);
    printProfiles(readInput(args.empty() ? std::string() : args[0], io, subscriptionLimit), io.out);
    return exitOk;
}

int fetch(const std::vector<std::string>& args, CtlIo& io)
{
    std::string url;
    std::string caFile;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Both "--cacert FILE" and "--cacert=FILE" are accepted, and substr(9) drops the nine
        // characters of "--cacert=". A later --cacert replaces an earlier one.
        if (arg == "--cacert" || arg.rfind("--cacert=", 0) == 0) {
            if (arg == "--cacert" && i + 1 >= args.size())
                throw UsageError("у --cacert нет значения");
            caFile = arg == "--cacert" ? args[++i] : arg.substr(9);
        } else if (arg.size() > 1 && arg.front() == '-') {
            throw UsageError("неизвестный параметр " + arg);
        } else if (!url.empty()) {
            throw UsageError("лишний аргумент «" + arg + "»: адрес уже указан");
        } else {
            url = arg;
        }
    }
    if (url.empty())
        throw UsageError("нужен адрес подписки");
    printProfiles(downloadSubscription(url, caFile), io.out);
    return exitOk;
}

int run(const std::vector<std::string>& args, CtlIo& io)
{
    if (args.empty())
        throw UsageError("нужна подкоманда decode или fetch");
    // rest drops the subcommand word, so decode and fetch see only their own arguments; "fetch
    // URL" gives them {"URL"}.
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (args[0] == "decode")
        return decode(rest, io);
    if (args[0] == "fetch")
        return fetch(rest, io);
    throw UsageError("неизвестная подкоманда «" + args[0] + "»: есть decode и fetch");
}

} // namespace

void addSubscriptionCommands(CommandLine& commandLine)
{
    commandLine.add({"subscription", "decode [FILE] | fetch URL [--cacert FILE]",
                     "  decode: разбирает ответ провайдера подписки (строки vless:// или Base64) из FILE\n"
                     "          или стандартного ввода и печатает по строке на профиль: имя, вид,\n"
                     "          хост:порт (через табуляцию), затем «skipped: N» — сколько строк пропущено.\n"
                     "  fetch:  загружает подписку по адресу https:// со всеми проверками приложения\n"
                     "          и печатает её так же. --cacert FILE добавляет доверенный сертификат\n"
                     "          центра (PEM) для частного провайдера или тестового сервера; проверка\n"
                     "          сертификатов остаётся включённой.\n",
                     run});
}

} // namespace keln::ctl
