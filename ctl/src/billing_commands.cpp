/*
 * Implements the billing command on the application's billing clients and AccountState without its
 * window. plans asks both payment providers for their offers. orders reads the stored orders from
 * secure storage and asks the server for their status when they belong to the signed-in account.
 * pay takes the instance lock, starts or resumes a payment, and runs an event loop until a final
 * status or the end of the session. Failures become InputErrors (exit code 1) or UsageErrors (exit
 * code 2).
 */
#include "billing_commands.hpp"

#include "app_command_support.hpp"
#include "event_loop_application.hpp"
#include "usage_error.hpp"

#include <account/account_messages.hpp>
#include <account/account_store.hpp>
#include <account/secure_values.hpp>
#include <core/json_member.hpp>
#include <payments/billing_messages.hpp>
#include <shell/desktop_links.hpp>
#include <shell/system_actions.hpp>
#include <state/account_state.hpp>

#include <QEventLoop>
#include <QObject>

#include <limits>
#include <ostream>

namespace keln::ctl {
namespace {

using Json = nlohmann::json;

// Runs `future` and turns a failure into its sentence.
template <typename T>
T awaitShown(QFuture<T> future)
{
    // Any kind of failure is caught, and AccountState::describe turns it into the sentence the
    // window would show.
    try {
        return awaitFuture(future);
    } catch (...) {
        throw InputError(AccountState::describe(std::current_exception()));
    }
}

// One line with the provider's state, then one tab-separated line per plan: provider, ID, months,
// price.
void printPlans(std::ostream& out, const char* provider, bool enabled, const std::vector<BillingPlan>& plans)
{
    out << provider << ": " << (enabled ? "enabled" : "disabled") << '\n';
    for (const BillingPlan& plan : plans)
        out << provider << '\t' << plan.id() << '\t' << plan.months() << '\t' << plan.priceLabel() << '\n';
}

int runPlans(CtlIo& io)
{
    const auto application = ensureApplication();
    // Passed to each request as a context object; it outlives the waits below, which all end
    // before the function returns.
    QObject owner;
    // A failure to read the KELN Chain offer fails the whole command.
    const BillingCapabilities chain = awaitShown(KelnChainBilling::fromDeployment().capabilities(&owner));
    // As in the window: a card offer that cannot be read is only not shown.
    PlategaCapabilities card;
    try {
        card = awaitFuture(PlategaBilling::fromDeployment().capabilities(&owner));
    } catch (...) {
    }
    // Both providers are always printed, chain first, even when a provider has no plans.
    printPlans(io.out, "keln-chain", chain.enabled, chain.plans);
    printPlans(io.out, "platega", card.enabled, card.plans);
    return exitOk;
}

// The server's status of a stored order of the signed-in account.
template <typename Client>
std::string serverStatus(const Client& client, const std::optional<std::string>& id,
                         const std::optional<StoredSession>& session, bool mine)
{
    // Without an ID, without a session, or for another account's order, the server is not asked.
    if (!id || !session || !mine)
        return "unknown";
    QObject owner;
    return std::string(billingOrderStatusName(awaitShown(client.order(*id, session->token, &owner)).status));
}

int runOrders(CtlIo& io)
{
    const auto application = ensureApplication();
    // Shared by the session store and the order reads below.
    SecureValues values;
    AccountStore store(values);
    std::optional<StoredSession> session;
    try {
        // A stored session that cannot be read fails the command. A missing session only means
        // every order prints account: no.
        session = awaitFuture(store.load());
    } catch (...) {
        throw InputError(std::string(account_messages::secureSessionUnavailable));
    }
    bool first = true;
    // The key order holds the KELN Chain order and card_order the card order; they are printed in
    // that order.
    for (const char* name : {"order", "card_order"}) {
        const auto text = awaitFuture(values.read(name));
        // Parsing without exceptions turns invalid JSON into a non-object, so it is skipped like
        // an absent value.
        const Json order = text ? Json::parse(*text, nullptr, false) : Json();
        if (!order.is_object())
            continue;
        const auto id = textMember(order, "id");
        // The order belongs to the session when its account text equals the session's user ID.
        const bool mine = session && textMember(order, "account") == session->account.userId;
        const bool chain = std::string_view(name) == "order";
        const std::string status = chain ? serverStatus(KelnChainBilling::fromDeployment(), id, session, mine)
                                         : serverStatus(PlategaBilling::fromDeployment(), id, session, mine);
        // A blank line separates the second record from the first.
        io.out << (first ? "" : "\n") << "kind: " << (chain ? "chain" : "card") << '\n'
               << "account: " << (mine ? "yes" : "no") << '\n'
               << "id: " << id.value_or("none") << '\n'
               << "status: " << status << '\n';
        // Only the key's presence is printed, never its value.
        if (chain)
            io.out << "key: " << (order.contains("key") ? "present" : "absent") << '\n';
        first = false;
    }
    return exitOk;
}

int runPay(const std::vector<std::string>& args, CtlIo& io)
{
    // For example: pay card PLAN --no-browser. Everything after the plan ID may only be
    // --no-browser.
    if (args.size() < 2 || (args[0] != "chain" && args[0] != "card"))
        throw UsageError("нужны способ оплаты (chain или card) и ID тарифа");
    const bool chain = args[0] == "chain";
    const std::string planId = args[1];
    const bool browser = !onlyFlag({args.begin() + 2, args.end()}, "--no-browser");
    const auto application = ensureApplication();
    holdInstanceLock();
    auto openUrl = [&io, browser](const QString& address) {
        if (browser)
            return SystemActions::openUrl(address);
        io.out << address.toStdString() << std::endl;
        return true;
    };
    // Only the desktop link handler supplies return links here; standard input is not read.
    AccountState::Parts parts = AccountState::Parts::withDefaults([] { return DesktopLinks::take(); }, openUrl);
    // The command waits for the final status however long it takes (it can
    // be interrupted); the checks keep the window's periods.
    parts.timing.chainCheckLimit = parts.timing.cardCheckLimit = std::numeric_limits<int>::max();
    AccountState state(std::move(parts));
    awaitFuture(state.restore());
    if (!state.signedIn())
        throw InputError(state.message().value_or(std::string(account_messages::signInAgain)));
    // When a KELN Chain monthly plan is known, the ID given must match it. When none is known, the
    // ID is not checked here.
    if (chain && state.chainMonthlyPlan() != nullptr && state.chainMonthlyPlan()->id() != planId)
        throw InputError(std::string(billing_messages::planUnavailable));

    std::optional<BillingOrderStatus> ended;
    QEventLoop loop;
    // The final status is recorded before quitting, so the check below can tell a paid order from
    // any other end.
    QObject::connect(&state, &AccountState::paymentEnded, &loop, [&](PaymentKind, BillingOrderStatus status) {
        ended = status;
        loop.quit();
    });
    // A session that ends (a 401 on the way) ends the wait too.
    QObject::connect(&state, &AccountState::changed, &loop, [&] {
        if (!state.signedIn())
            loop.quit();
    });
    // A payment that fails to start ends the command with the state's message, or the generic
    // service message.
    if (!awaitFuture(chain ? state.pay(1) : state.payCard(planId)))
        throw InputError(state.message().value_or(std::string(billing_messages::serviceUnavailable)));
    // Not waiting after a successful start: paid at once.
    if (state.awaitingPayment()) {
        loop.exec();
        // Quitting because the session ended leaves no status, which also counts as not paid.
        if (ended != BillingOrderStatus::paid)
            throw InputError(state.message().value_or(std::string(account_messages::signInAgain)));
    }
    return exitOk;
}

// pay checks its own arguments. plans and orders take none, so billing orders x is a UsageError.
int runBilling(const std::vector<std::string>& args, CtlIo& io)
{
    if (args.empty())
        throw UsageError("нужно действие: plans, orders, pay");
    const std::string& action = args.front();
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (action == "pay")
        return runPay(rest, io);
    if (action != "plans" && action != "orders")
        throw UsageError("неизвестное действие «" + action + "»");
    if (!rest.empty())
        throw UsageError("лишний аргумент «" + rest.front() + "»");
    return action == "plans" ? runPlans(io) : runOrders(io);
}

} // namespace

void addBillingCommands(CommandLine& commandLine)
{
    commandLine.add({"billing", "plans | orders | pay chain|card PLAN [--no-browser]",
                     "Оплата KELN VPN (пока окно KELN VPN закрыто).\n"
                     "  plans              тарифы обоих способов оплаты: строка «провайдер: enabled|disabled»,\n"
                     "                     затем по строке на тариф: провайдер, ID, месяцы, цена (через табуляцию)\n"
                     "  orders             сохранённые заказы: kind, account (yes|no), id, status, key (present)\n"
                     "  pay chain|card PLAN  создаёт заказ (или повторяет сохранённый заказ KELN Chain),\n"
                     "                     открывает страницу оплаты и ждёт итогового статуса\n"
                     "  --no-browser       не открывать браузер: адрес оплаты — первой строкой вывода\n",
                     runBilling});
}

} // namespace keln::ctl
