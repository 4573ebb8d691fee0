/*
 * Registers commands that work on the application's saved data. import adds configurations through
 * ImportFlow with a loaded AppState. profiles lists or removes ConfigStore entries, history prints
 * SessionLog entries, and redact runs ReportRedaction over a text. import and profiles remove call
 * holdInstanceLock before touching the stores.
 */
#include "store_commands.hpp"

#include "app_command_support.hpp"
#include "event_loop_application.hpp"
#include "input_text.hpp"
#include "usage_error.hpp"

#include <flows/history_line.hpp>
#include <flows/import_flow.hpp>
#include <flows/report_redaction.hpp>
#include <state/app_state.hpp>
#include <profiles/config_parse_exception.hpp>
#include <stores/config_store.hpp>
#include <stores/session_log.hpp>

#include <filesystem>
#include <ostream>

namespace keln::ctl {
namespace {

// A report is a few dozen lines; more is not a report.
constexpr InputLimit reportLimit{16 * 1024 * 1024, "Входные данные больше 16 МиБ — это не отчёт"};

int runImport(const std::vector<std::string>& args, CtlIo& io)
{
    std::optional<std::string> name;
    std::optional<std::string> file;
    // Arguments may come in any order. --name consumes the next argument even when it starts with
    // a dash, a lone "-" counts as the file, and a second file is rejected.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--name") {
            if (i + 1 >= args.size())
                throw UsageError("после --name нужно название");
            name = args[++i];
        } else if (args[i].size() > 1 && args[i].front() == '-') {
            throw UsageError("неизвестный параметр «" + args[i] + "»");
        } else if (file) {
            throw UsageError("лишний аргумент «" + args[i] + "»");
        } else {
            file = args[i];
        }
    }
    const auto application = ensureApplication();
    // The sheet's own reading: a named file by its path, named after it.
    PickedConfig picked;
    if (file && *file != "-") {
        picked = ImportFlow::readFile(QString::fromStdString(*file));
    } else {
        // Standard input uses ImportFlow's own length cap and failure sentence instead of the
        // configuration limit.
        const std::string text
            = readInput("-", io, {std::size_t(ImportFlow::maxTextLength), ImportFlow::failedSentence});
        picked.text = QString::fromStdString(text);
    }
    // --name overrides whatever name the file reading produced.
    if (name)
        picked.name = QString::fromStdString(*name);

    // The lock is taken after all argument and input checks, so a usage error never needs it, and
    // before the stores load.
    holdInstanceLock();
    AppState state;
    awaitFuture(state.loadStores());
    const QString notice = awaitFuture(ImportFlow::run(state, picked.text, picked.name));
    state.dispose();
    io.out << notice.toStdString() << '\n';
    return exitOk;
}

int runProfiles(const std::vector<std::string>& args, CtlIo& io)
{
    // With no arguments, every saved profile name is printed in ConfigStore::load order.
    if (args.empty()) {
        for (const TunnelProfile& profile : ConfigStore::load())
            io.out << profile.name() << '\n';
        return exitOk;
    }
    if (args.front() != "remove")
        throw UsageError("неизвестное действие «" + args.front() + "»");
    if (args.size() != 2)
        throw UsageError("нужно одно название профиля");
    const std::string& wanted = args[1];
    holdInstanceLock();
    // Only the first profile whose name matches exactly is removed; any store failure becomes an
    // InputError that carries the name.
    for (const TunnelProfile& profile : ConfigStore::load()) {
        if (profile.name() == wanted) {
            try {
                ConfigStore::remove(profile);
            } catch (const std::exception&) {
                throw InputError("Не удалось удалить профиль «" + wanted + "».");
            }
            return exitOk;
        }
    }
    // Reached when no profile matched, including when the store is empty.
    throw InputError("Профиль «" + wanted + "» не найден.");
}

int runHistory(const std::vector<std::string>& args, CtlIo& io)
{
    // -1 means no limit; --limit 0 prints nothing.
    qsizetype limit = -1;
    if (!args.empty()) {
        if (args.size() != 2 || args[0] != "--limit")
            throw UsageError("ожидается только --limit N");
        const QString number = QString::fromStdString(args[1]);
        bool ok = false;
        limit = number.toLongLong(&ok);
        // A leading plus such as "+5" is refused explicitly, and "-1" parses but is below 0.
        // Example: --limit 3 with 10 sessions prints sessions 0 to 2.
        if (!ok || limit < 0 || number.startsWith(QLatin1Char('+')))
            throw UsageError("N в --limit — целое число от 0");
    }
    const auto sessions = SessionLog::load();
    for (qsizetype i = 0; i < sessions.size() && (limit < 0 || i < limit); ++i)
        io.out << HistoryLine::line(sessions[i]).toStdString() << '\n';
    return exitOk;
}

int runRedact(const std::vector<std::string>& args, CtlIo& io)
{
    if (args.size() > 1)
        throw UsageError("нужен не больше чем один FILE");
    // Reports get the larger 16 MiB cap instead of the 1 MiB configuration cap.
    const std::string text = readInput(args.empty() ? std::string() : args.front(), io, reportLimit);
    // The bytes are decoded as UTF-8 before redaction, and no newline is appended after the
    // redacted text.
    io.out << ReportRedaction::apply(QString::fromUtf8(text.data(), qsizetype(text.size()))).toStdString();
    return exitOk;
}

} // namespace

void addStoreCommands(CommandLine& commandLine)
{
    // The byte figure in this help text has to stay in step with ImportFlow::maxTextLength, which
    // is what the code enforces.
    commandLine.add({"import", "[--name NAME] [FILE|-]",
                     "Добавляет, как окно «Добавить подписку»: адрес подписки https://…, ссылки vless://\n"
                     "или текст файла WireGuard. Печатает итог («Добавлено профилей: 2. Пропущено: 1»).\n"
                     "  --name NAME        название; без него — имя файла или «Моя подписка»\n"
                     "  Без FILE или с «-» текст читается из стандартного ввода (не больше 2 097 152 байт).\n"
                     "  Пока открыто окно KELN VPN, команда не выполняется.\n",
                     runImport});
    commandLine.add({"profiles", "[remove NAME]",
                     "Названия сохранённых профилей, по одному в строке, в порядке хранилища;\n"
                     "«profiles remove NAME» удаляет профиль NAME (пока окно KELN VPN закрыто).\n",
                     runProfiles});
    commandLine.add({"history", "[--limit N]",
                     "Завершённые подключения, сначала новые, каждое строкой как на странице «История»;\n"
                     "  --limit N          не больше N строк\n",
                     runHistory});
    commandLine.add({"redact", "[FILE|-]",
                     "Текст (отчёт, журнал) без адресов, ключей и IP-адресов, как «Скопировать отчёт».\n"
                     "  Без FILE или с «-» текст читается из стандартного ввода.\n",
                     runRedact});
}

} // namespace keln::ctl
