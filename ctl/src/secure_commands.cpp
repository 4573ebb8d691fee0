/*
 * Registers secure check, which walks every name in SecureValues::names and prints one line per
 * value: missing, ok or unreadable. It never prints the contents, and the exit code is 0 whatever
 * the states are.
 */
#include "secure_commands.hpp"

#include "app_command_support.hpp"
#include "event_loop_application.hpp"
#include "usage_error.hpp"

#include <account/secure_values.hpp>

#include <QFile>

#include <ostream>

namespace keln::ctl {
namespace {

// Whether each value is there and can be read back; never its content.
int runSecure(const std::vector<std::string>& args, CtlIo& io)
{
    if (args.size() != 1 || args.front() != "check")
        throw UsageError("ожидается «secure check»");
    const auto application = ensureApplication();
    SecureValues values;
    for (const std::string_view name : SecureValues::names) {
        const char* state = "missing";
        // Only an existing file is read. A read that resolves to false or throws counts as
        // unreadable, so one bad value does not stop the rest of the list.
        if (QFile::exists(SecureValues::pathOf(name))) {
            try {
                state = awaitFuture(values.read(name)) ? "ok" : "unreadable";
            } catch (const std::exception&) {
                state = "unreadable";
            }
        }
        io.out << name << ": " << state << '\n';
    }
    return exitOk;
}

} // namespace

void addSecureCommands(CommandLine& commandLine)
{
    commandLine.add({"secure", "check",
                     "Для каждого защищённого значения (account, auth, device, order, card_order):\n"
                     "missing — нет, ok — читается, unreadable — есть, но не читается (чужой\n"
                     "пользователь, другой компьютер, повреждение). Содержимое не печатается.\n",
                     runSecure});
}

} // namespace keln::ctl
