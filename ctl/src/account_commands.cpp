/*
 * Implements the account command by running the application's AccountState without its window.
 * Each action first restores the stored session and refreshes it from the server, blocking on its
 * futures. Actions that may write the session take the instance lock first. Sign-in waits on an
 * event loop for a return link, which comes from the desktop link handler or from a line on
 * standard input. Any message the state reports becomes an InputError, so the command exits with
 * code 1 and prints one line.
 */
#include "account_commands.hpp"

#include "app_command_support.hpp"
#include "event_loop_application.hpp"
#include "usage_error.hpp"

#include <shell/desktop_links.hpp>
#include <shell/system_actions.hpp>
#include <state/account_state.hpp>
#include <account/account_messages.hpp>

#include <keln/text.hpp>

#include <QEventLoop>
#include <QTimer>

#include <istream>
#include <memory>
#include <mutex>
#include <ostream>
#include <thread>
#include <utility>

namespace keln::ctl {
namespace {

// Shown when the browser sign-in ends without a signed-in account.
constexpr const char* signInNotFinished = "Вход через браузер не завершён.";

// One line of standard input, read on a thread of its own so that the
// inbox keeps being looked at; the thread may stay blocked until the
// program ends.
class InputLine {
public:
    explicit InputLine(std::istream& in)
    {
        // The thread holds its own share of the state, so it can keep running after this InputLine
        // is gone. At end of input no line is stored, and take keeps returning nothing.
        std::thread([in = &in, shared = _shared] {
            std::string line;
            if (std::getline(*in, line)) {
                std::lock_guard lock(shared->mutex);
                // Only the trimmed text is kept, so a pasted link with a trailing newline or
                // spaces still matches.
                shared->line = std::string(text::trim(line));
            }
        }).detach();
    }

    std::optional<QString> take()
    {
        std::lock_guard lock(_shared->mutex);
        if (!_shared->line)
            return std::nullopt;
        // The line is cleared as it is taken, so each typed line is handed over at most once.
        return QString::fromStdString(*std::exchange(_shared->line, std::nullopt));
    }

private:
    struct Shared {
        std::mutex mutex;
        std::optional<std::string> line;
    };
    std::shared_ptr<Shared> _shared = std::make_shared<Shared>();
};

// Runs the event loop until the browser sign-in has ended one way or another.
void awaitSignIn(AccountState& state)
{
    QEventLoop loop;
    // The connection is made before the busy check, so an end signalled from here on is not
    // missed. If sign-in has already ended, the loop is skipped rather than waiting forever.
    QObject::connect(&state, &AccountState::signInEnded, &loop, &QEventLoop::quit);
    if (state.busy())
        loop.exec();
}

// Any message the state holds counts as a failure and becomes the command's one-line error.
void failOnMessage(const AccountState& state)
{
    if (state.message())
        throw InputError(*state.message());
}

// The session as stored, refreshed from the server.
std::unique_ptr<AccountState> restored(std::function<std::optional<QString>()> takeLink = {},
                                       std::function<bool(const QString&)> openUrl = {})
{
    // Called with no arguments, it passes empty functions, so these actions neither take links nor
    // open addresses.
    auto state = std::make_unique<AccountState>(AccountState::Parts::withDefaults(std::move(takeLink),
                                                                                  std::move(openUrl)));
    awaitFuture(state->restore());
    return state;
}

int runSignIn(const std::vector<std::string>& args, CtlIo& io)
{
    // The only option accepted is --no-browser; any other argument is a UsageError.
    const bool browser = !onlyFlag(args, "--no-browser");
    // Kept in a local so it lives until the command returns.
    const auto application = ensureApplication();
    // Taken before restoring, because restoring and signing in may write the stored session.
    holdInstanceLock();
    InputLine input(io.in);
    // A link from the desktop link handler wins over a line typed on standard input.
    auto takeLink = [&input]() -> std::optional<QString> {
        if (auto link = DesktopLinks::take())
            return link;
        return input.take();
    };
    // With --no-browser the address is printed and reported as opened. std::endl flushes it, so a
    // reader of the output gets it while the command still waits.
    auto openUrl = [&io, browser](const QString& address) {
        if (browser)
            return SystemActions::openUrl(address);
        io.out << address.toStdString() << std::endl;
        return true;
    };
    auto state = restored(takeLink, openUrl);
    awaitFuture(state->beginSignIn());
    awaitSignIn(*state);
    failOnMessage(*state);
    // Ending signed in but without account data also counts as unfinished.
    if (!state->signedIn() || !state->account())
        throw InputError(signInNotFinished);
    io.out << state->account()->displayName() << '\n';
    return exitOk;
}

int runStatus(CtlIo& io)
{
    auto state = restored();
    // A pending message still fails the command before the signed-out stage is printed.
    if (!state->signedIn()) {
        failOnMessage(*state);
        io.out << "stage: signedOut\n";
        return exitOk;
    }
    failOnMessage(*state);
    const Account& account = *state->account();
    const Subscription& subscription = state->subscription();
    // devices prints the count against the limit, as in 2/5. catalogue reports only whether a
    // subscription URL exists, never the URL itself.
    io.out << "stage: signedIn\n"
           << "name: " << account.displayName() << '\n'
           << "kelnId: " << account.kelnId.value_or("") << '\n'
           << "status: " << subscription.statusLabel() << '\n'
           << "until: " << subscription.untilLabel() << '\n'
           << "devices: " << state->devices().size() << '/' << subscription.deviceLimit << '\n'
           << "catalogue: " << (state->subscriptionUrl() ? "present" : "absent") << '\n';
    return exitOk;
}

int runDevices(CtlIo& io)
{
    auto state = restored();
    failOnMessage(*state);
    for (const auto& device : state->devices()) {
        const auto field = [&](const char* key) {
            const auto value = device.find(key);
            // A missing key gives an empty field, and a JSON string is printed unquoted. Other
            // values are printed as JSON, so the number 42 gives 42.
            return value == device.end() ? std::string() : value->is_string() ? value->get<std::string>() : value->dump();
        };
        const auto current = device.find("current");
        // Only a JSON boolean true marks the device; the string "true" does not.
        const bool isCurrent = current != device.end() && current->is_boolean() && current->get<bool>();
        // One tab-separated line per device, as in id, tab, name, tab, then current for this
        // device.
        io.out << field("id") << '\t' << field("name") << (isCurrent ? "\tcurrent" : "") << '\n';
    }
    return exitOk;
}

int runRevoke(const std::string& id, CtlIo& io)
{
    auto state = restored();
    failOnMessage(*state);
    if (!state->signedIn())
        throw InputError(std::string(account_messages::signInAgain));
    awaitFuture(state->revokeDevice(id));
    // revokePending is the one message that counts as success; it is printed, and any other
    // message fails the command.
    if (state->message() && *state->message() != account_messages::revokePending)
        throw InputError(*state->message());
    if (state->message())
        io.out << *state->message() << '\n';
    return exitOk;
}

// Sign-out ignores any message from restoring and exits 0 once signOut finishes.
int runSignOut()
{
    auto state = restored();
    awaitFuture(state->signOut());
    return exitOk;
}

int runAccount(const std::vector<std::string>& args, CtlIo& io)
{
    if (args.empty())
        throw UsageError("нужно действие: sign-in, status, devices, revoke, sign-out");
    const std::string& action = args.front();
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    // sign-in checks its own arguments and takes the lock itself.
    if (action == "sign-in")
        return runSignIn(rest, io);
    // revoke needs exactly one argument, the device ID, and the other actions need none.
    const std::size_t wanted = action == "revoke" ? 1 : 0;
    // The count is checked before the action name, so an unknown action followed by extra words
    // reports the extra argument. Both errors give exit code 2.
    if (rest.size() != wanted)
        throw UsageError(wanted == 1 ? "нужен один ID устройства" : "лишний аргумент «" + rest.front() + "»");
    if (action != "status" && action != "devices" && action != "revoke" && action != "sign-out")
        throw UsageError("неизвестное действие «" + action + "»");
    const auto application = ensureApplication();
    // Every action may store the refreshed session or remove it.
    holdInstanceLock();
    try {
        if (action == "status")
            return runStatus(io);
        if (action == "devices")
            return runDevices(io);
        if (action == "revoke")
            return runRevoke(rest.front(), io);
        return runSignOut();
    } catch (const InputError&) {
        throw;
    } catch (const std::exception&) {
        // The stored session could not be written or removed; the internal
        // text names paths and stays out of sight.
        throw InputError(dataFolderUnusable);
    }
}

} // namespace

// The command receives the arguments after the word account, and the help text below is what
// --help prints.
void addAccountCommands(CommandLine& commandLine)
{
    commandLine.add({"account", "sign-in [--no-browser] | status | devices | revoke ID | sign-out",
                     "Учётная запись KELN ID (пока окно KELN VPN закрыто).\n"
                     "  sign-in            вход через браузер; ждёт ссылку возврата (до 300 с) из браузера\n"
                     "                     или строкой на стандартном вводе; печатает имя учётной записи\n"
                     "  --no-browser       не открывать браузер: адрес входа — первой строкой вывода\n"
                     "  status             строки stage, name, kelnId, status, until, devices, catalogue\n"
                     "  devices            устройства: ID, название и current у этого\n"
                     "  revoke ID          отзывает устройство ID (это устройство — выход)\n"
                     "  sign-out           выход из учётной записи\n",
                     runAccount});
}

} // namespace keln::ctl
