/*
 * Holds the registered commands and dispatches to the one named by the first argument. It prints
 * the general or per-command help, then maps the commands' exceptions to exit codes. UsageError
 * gives code 2 with a pointer to the command's help. ConfigParseException and InputError give code
 * 1 with their message alone on standard error. Exceptions of other types leave run unhandled.
 */
#include "command_line.hpp"

#include "usage_error.hpp"

#include <profiles/config_parse_exception.hpp>

#include <algorithm>
#include <ostream>

namespace keln::ctl {
namespace {

constexpr const char* program = "kelnvpn-ctl";

bool isHelp(const std::string& arg)
{
    return arg == "--help" || arg == "-h";
}

} // namespace

// Help lists commands in the order they were added. Names are not checked for duplicates; the
// first match wins when running.
void CommandLine::add(Command command)
{
    _commands.push_back(std::move(command));
}

void CommandLine::printHelp(std::ostream& out) const
{
    out << "Использование: " << program << " КОМАНДА [АРГУМЕНТЫ]\n"
        << "Командный клиент KELN VPN для поддержки и опытных пользователей.\n\n"
        << "Команды:\n";
    for (const Command& command : _commands) {
        out << "  " << program << ' ' << command.name;
        if (!command.synopsis.empty())
            out << ' ' << command.synopsis;
        out << '\n' << command.description << '\n';
    }
    out << "Коды завершения:\n"
        << "  0  успех\n"
        << "  1  входные данные отклонены или не прочитаны: причина одной строкой\n"
        << "     в стандартном потоке ошибок\n"
        << "  2  ошибка в командной строке\n\n"
        << program << " КОМАНДА --help показывает справку по одной команде.\n";
}

void CommandLine::printCommandHelp(const Command& command, std::ostream& out) const
{
    out << "Использование: " << program << ' ' << command.name;
    if (!command.synopsis.empty())
        out << ' ' << command.synopsis;
    out << '\n' << command.description;
}

int CommandLine::run(const std::vector<std::string>& args, CtlIo& io) const
{
    // With no arguments the full help goes to the error stream and the exit code is 2.
    if (args.empty()) {
        printHelp(io.err);
        return exitUsage;
    }
    // --help, -h or help as the first argument prints the full help to standard output and exits
    // 0.
    if (isHelp(args.front()) || args.front() == "help") {
        printHelp(io.out);
        return exitOk;
    }
    const auto command = std::find_if(_commands.begin(), _commands.end(),
                                      [&](const Command& c) { return c.name == args.front(); });
    if (command == _commands.end()) {
        io.err << program << ": неизвестная команда «" << args.front() << "». Справка: " << program
               << " --help\n";
        return exitUsage;
    }
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    // A help flag anywhere after the command wins over running it, so account status --help prints
    // the account help.
    if (std::any_of(rest.begin(), rest.end(), isHelp)) {
        printCommandHelp(*command, io.out);
        return exitOk;
    }
    try {
        // UsageErrors get the command's name and a hint to its help, while rejected input prints
        // only its own sentence.
        return command->run(rest, io);
    } catch (const UsageError& error) {
        io.err << program << ' ' << command->name << ": " << error.what() << ". Справка: " << program << ' '
               << command->name << " --help\n";
        return exitUsage;
    } catch (const ConfigParseException& error) {
        io.err << error.what() << '\n';
        return exitRejected;
    } catch (const InputError& error) {
        io.err << error.what() << '\n';
        return exitRejected;
    }
}

} // namespace keln::ctl
