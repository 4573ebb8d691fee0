/*
 * Keeps the account side of the app: the stored session, the browser sign-in flow, the periodic
 * status refresh, device revocation and two payment paths. The work runs as coroutines over
 * QFuture. After each wait they check a sign-in attempt number or the session token, so a result
 * for an earlier attempt or session is dropped. The value store holds the pending flow under
 * "auth" and open orders under "order" and "card_order". Timers drive the flow's expiry, the
 * refresh, the inbox of return links and payment polling. The _busy flag lets one user-started
 * account operation run at a time, and the catalogue receiver is told which account's catalogue to
 * load or drop.
 */
#include "state/account_state.hpp"

#include "account/account_messages.hpp"
#include "core/format_exception.hpp"
#include "core/future_coroutine.hpp"
#include "core/json_member.hpp"
#include "core/json_number.hpp"
#include "deployment/deployment.hpp"
#include "payments/billing_error.hpp"
#include "payments/billing_messages.hpp"

#include <QDateTime>
#include <QRegularExpression>
#include <QSysInfo>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>

namespace keln {
namespace {

using Json = nlohmann::json;
namespace m = account_messages;
namespace bm = billing_messages;

// Return links longer than this are ignored before any parsing.
constexpr int maxLinkLength = 2048;
// Flow identifiers are opaque to us; a bound keeps a hostile reply from
// filling the secure store.
constexpr std::size_t maxFlowTextLength = 512;

// A member that must be a non-empty string of bounded length.
std::string flowText(const Json& reply, const char* key)
{
    const auto value = reply.find(key);
    // A missing member, a non-string, an empty string or one over the bound throws, and the whole
    // reply is rejected.
    if (value == reply.end() || !value->is_string() || value->get<std::string>().empty()
        || value->get<std::string>().size() > maxFlowTextLength)
        throw FormatException("Invalid sign-in flow");
    return value->get<std::string>();
}

const Json& objectMember(const Json& reply, const char* key)
{
    // A missing member or one that is not an object throws, so the caller's reply is rejected as a
    // whole.
    const auto value = reply.find(key);
    if (value == reply.end() || !value->is_object())
        throw FormatException("reply member is not an object");
    return *value;
}

std::optional<std::string> catalogueUrl(const Json& reply, const TrustedOrigin& api)
{
    // Absent or null means the account has no catalogue. Any other value must be a URL that the
    // API origin admits, with a path made of the subscriptions prefix and a 48-character id of
    // letters, digits, underscores or dashes; anything else fails the reply.
    const auto value = reply.find("subscriptionUrl");
    if (value == reply.end() || value->is_null())
        return std::nullopt;
    const std::string text = jsonTextForm(*value);
    const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    static const QRegularExpression path(QStringLiteral("^/api/vpn/subscriptions/[A-Za-z0-9_-]{48}$"));
    if (!api.admits(url) || !path.match(url.path()).hasMatch())
        throw FormatException("Invalid catalogue URL");
    return text;
}

qint64 expiresOf(const Json& flow)
{
    const auto value = flow.find("expires");
    // A missing expiry, or one that is not a number, reads as 0, so against the current clock such
    // a flow is already expired.
    return value != flow.end() && value->is_number() ? saturatingInteger<qint64>(*value) : 0;
}

// The stored order of this account with an accepted order id, if any.
std::optional<std::string> storedOrderId(const std::optional<Json>& order, const std::string& userId)
{
    // An order stored for another account is ignored.
    if (!order || textMember(*order, "account") != userId)
        return std::nullopt;
    return textMember(*order, "id");
}

// The stored KELN Chain key may be sent again only for the same account and
// plan (older records name no plan: the plan they were made for), and only
// when it is a key the server accepts at all.
std::optional<std::string> reusableKey(const std::optional<Json>& order, const std::string& userId,
                                       const std::string& planId)
{
    if (!order || textMember(*order, "account") != userId)
        return std::nullopt;
    const auto key = textMember(*order, "key");
    if (!key || !KelnChainBilling::isIdempotencyKey(*key))
        return std::nullopt;
    // A record without planId is accepted for any plan. A record that names a different plan is
    // not reused, so the caller makes a fresh key.
    if (order->contains("planId") && textMember(*order, "planId") != planId)
        return std::nullopt;
    return key;
}

// The stored record of an order; "id" once the server accepted it, "key"
// and "planId" for KELN Chain.
std::string orderRecord(const std::string& userId, std::optional<std::string> id,
                        std::optional<std::string> key = std::nullopt, std::optional<std::string> planId = std::nullopt)
{
    // Optional parts that are absent are left out of the record, so their members do not exist,
    // not even as null.
    Json record = Json::object();
    record["account"] = userId;
    if (key)
        record["key"] = *key;
    if (planId)
        record["planId"] = *planId;
    if (id)
        record["id"] = *id;
    return record.dump();
}

} // namespace

AccountState::Parts AccountState::Parts::withDefaults(std::function<std::optional<QString>()> takeLink,
                                                      std::function<bool(const QString&)> openUrl)
{
    // Takes the deployment's endpoint, site origin and both billing clients, the wall clock, the
    // host name and the default timing. Only the link source and the URL opener come from the
    // caller.
    return {MobileSession::Endpoint::fromDeployment(), TrustedOrigin(Deployment::current().siteOrigin),
            std::move(takeLink), std::move(openUrl), [] { return QDateTime::currentMSecsSinceEpoch(); },
            [] { return QSysInfo::machineHostName(); }, Timing{}, KelnChainBilling::fromDeployment(),
            PlategaBilling::fromDeployment()};
}

AccountState::AccountState(Parts parts, QObject* parent)
    : QObject(parent), _parts(std::move(parts)), _store(_values), _catalogueChain(this), _paymentChain(this)
{
    _authTimer.setSingleShot(true);
    // Restarted after each check; see _onPaymentTick.
    _paymentTimer.setSingleShot(true);
    // When the flow's lifetime runs out, the pending sign-in is dropped and the page learns that
    // it ended.
    connect(&_authTimer, &QTimer::timeout, this, [this] {
        cancelSignIn();
        emit signInEnded();
    });
    // The refresh runs only while signed in.
    connect(&_refreshTimer, &QTimer::timeout, this, [this] {
        if (_stage == AccountStage::signedIn)
            refresh();
    });
    // The inbox is polled only while an operation is busy, such as a sign-in waiting on the
    // browser, or while a payment is awaited.
    connect(&_inboxTimer, &QTimer::timeout, this, [this] {
        if (_busy || awaitingPayment())
            _takeInboxLink();
    });
    connect(&_paymentTimer, &QTimer::timeout, this, &AccountState::_onPaymentTick);
}

AccountState::~AccountState() { dispose(); }

void AccountState::dispose()
{
    // After this call no timer fires again, resume returns at once, and _emit stays silent for
    // coroutines that are still finishing.
    _disposed = true;
    _authTimer.stop();
    _refreshTimer.stop();
    _inboxTimer.stop();
    _paymentTimer.stop();
}

void AccountState::_emit()
{
    if (!_disposed)
        emit changed();
}

QString AccountState::deviceName() const
{
    QString name;
    // Keeps only the host name's ASCII letters, digits, underscores, dots and dashes. For example,
    // "my pc!" gives "Windows · mypc", and an empty result gives just "Windows". The whole name is
    // cut to 80 characters.
    for (const QChar c : _parts.hostName()) {
        const char16_t u = c.unicode();
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' || u == '.'
            || u == '-')
            name += c;
    }
    const QString full = name.isEmpty() ? QStringLiteral("Windows") : QStringLiteral("Windows \u00b7 ") + name;
    return full.left(80);
}

std::string AccountState::describe(std::exception_ptr failure)
{
    try {
        // Server and billing errors carry their own text. Every other failure, format errors
        // included, is shown as the no-connection message.
        std::rethrow_exception(failure);
    } catch (const VpnApiError& e) {
        return e.what();
    } catch (const BillingServiceError& e) {
        return e.what();
    } catch (...) {
        return std::string(m::noConnection);
    }
}

QFuture<Json> AccountState::_send(QByteArray method, std::string path, std::optional<Json> body,
                                  std::optional<std::string> token)
{
    return MobileSession::send(_parts.api, std::move(method), std::move(path), std::move(body), std::move(token),
                               this);
}

QFuture<void> AccountState::_catalogue(std::optional<std::string> url, std::optional<std::string> accountId)
{
    // Without a receiver there is nothing to update, and the future is ready at once.
    if (_catalogueReceiver == nullptr)
        return readyFuture();
    auto* receiver = _catalogueReceiver;
    auto toQ = [](const std::optional<std::string>& text) {
        return text ? std::optional(QString::fromStdString(*text)) : std::nullopt;
    };
    // The texts are converted before queuing, and the lambda captures them by value, so it does
    // not depend on the caller's arguments when the chain runs it.
    return _catalogueChain.run<void>(
        [receiver, url = toQ(url), id = toQ(accountId)] { return receiver->setKelnAccount(url, id); });
}

// ---------------------------------------------------------------- start

QFuture<void> AccountState::restore() { return _restore(); }

QFuture<void> AccountState::_restore()
{
    std::optional<StoredSession> session;
    bool storeFailed = false;
    try {
        session = co_await awaitOn(_store.load(), this);
    } catch (...) {
        // Wrong shape, failed migration, unusable key: signed out, the files
        // as they are, the user's own subscriptions working.
        storeFailed = true;
    }
    if (session) {
        _token = session->token;
        _account = session->account;
        _stage = AccountStage::signedIn;
    } else {
        _stage = AccountStage::signedOut;
    }
    if (storeFailed)
        _message = std::string(m::secureSessionUnavailable);
    if (!session) {
        // A session that ended while the window was closed (signed out from
        // the command line, refused by the server) leaves no maker's servers.
        try {
            co_await awaitOn(_catalogue(std::nullopt, std::nullopt), this);
        } catch (...) {
            // Kept until the next start; the user's own subscriptions work.
        }
    }

    std::optional<std::string> flowText;
    try {
        // A failed read is treated as if no flow were stored.
        flowText = co_await awaitOn(_values.read("auth"), this);
    } catch (...) {
    }
    if (flowText) {
        const Json flow = Json::parse(*flowText, nullptr, false);
        // An unexpired flow resumes: the model is busy again, and the timeout is set to the time
        // left. Otherwise the flow is cancelled, which also removes the "auth" record.
        if (flow.is_object() && expiresOf(flow) > _parts.now()) {
            _pendingFlow = flow;
            _busy = true;
            _scheduleAuthTimeout();
        } else {
            co_await awaitOn(cancelSignIn(), this);
        }
    }
    _emit();
    // The timers start only once the stored state is loaded. Then resume does the first inbox
    // check, refresh and payment check.
    _refreshTimer.start(_parts.timing.refreshPeriod);
    _inboxTimer.start(_parts.timing.inboxPeriod);
    co_await awaitOn(resume(), this);
}

QFuture<void> AccountState::resume()
{
    if (_disposed)
        co_return;
    // A link that arrived while the app was away is handled before the status refresh.
    _takeInboxLink();
    if (_stage == AccountStage::signedIn)
        co_await awaitOn(refresh(), this);
    if (awaitingPayment())
        co_await awaitOn(_checkPayment(), this);
}

void AccountState::_takeInboxLink()
{
    if (!_parts.takeLink)
        return;
    if (const auto link = _parts.takeLink())
        handleReturn(*link);
}

// ---------------------------------------------------------------- sign-in

QFuture<void> AccountState::beginSignIn()
{
    // A second sign-in, or any sign-in while another operation or a sign-out runs, is ignored.
    if (_busy || _signingOut)
        return readyFuture();
    // Each attempt gets a number. cancelSignIn raises the number too, so every later comparison
    // against _signInAttempt abandons this attempt.
    const int attempt = ++_signInAttempt;
    _busy = true;
    _message.reset();
    _emit();
    return _startSignIn(attempt);
}

QFuture<void> AccountState::_startSignIn(int attempt)
{
    std::exception_ptr failure;
    try {
        // The verifier stays in the stored flow; only its challenge goes to the server here, and
        // the whole flow is sent with the claim.
        const std::string verifier = MobileSession::random(48);
        const std::string deviceId = co_await awaitOn(MobileSession::device(_values, this), this);
        if (attempt != _signInAttempt)
            co_return;
        Json body = Json::object();
        body["challenge"] = MobileSession::challenge(verifier);
        body["deviceId"] = deviceId;
        body["deviceName"] = deviceName().toStdString();
        const Json reply = co_await awaitOn(_send("POST", "/api/mobile/auth/start", body, std::nullopt), this);
        // Cancelled while the request ran: no flow, no browser.
        if (attempt != _signInAttempt)
            co_return;
        const auto address = reply.find("authorizeUrl");
        const QString authorizeUrl
            = address == reply.end() ? QString() : QString::fromStdString(jsonTextForm(*address));
        // The authorization address must be one that the site origin admits, or the start fails
        // before anything is stored or opened.
        if (!_parts.site.admits(QUrl(authorizeUrl, QUrl::StrictMode)))
            throw FormatException("Invalid authorization URL");
        Json flow = Json::object();
        flow["flowId"] = flowText(reply, "flowId");
        flow["pollToken"] = flowText(reply, "pollToken");
        flow["verifier"] = verifier;
        flow["deviceId"] = deviceId;
        // The expiry is in the clock's milliseconds: now plus the flow lifetime, which
        // _scheduleAuthTimeout also treats as milliseconds.
        flow["expires"] = _parts.now() + qint64(_parts.timing.flowLifetime.count());
        _pendingFlow = flow;
        // The flow is written before the browser opens, so a restart while the user is in the
        // browser can resume it.
        co_await awaitOn(_values.write("auth", flow.dump()), this);
        if (attempt != _signInAttempt)
            co_return;
        _scheduleAuthTimeout();
        // A browser that cannot be opened fails the attempt like any other error, so the flow is
        // cancelled below.
        if (!_parts.openUrl || !_parts.openUrl(authorizeUrl))
            throw VpnApiError(0, std::string(m::browserFailed));
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    // A failure from an attempt that was already cancelled or replaced is dropped silently.
    // Otherwise the flow is removed and the failure becomes the message.
    if (attempt != _signInAttempt)
        co_return;
    co_await awaitOn(cancelSignIn(), this);
    _message = describe(failure);
    _emit();
    emit signInEnded();
}

void AccountState::_scheduleAuthTimeout()
{
    _authTimer.stop();
    // The timer gets the time left, clamped between 0 and the lifetime. For example, an expiry 90
    // s away with a ten-minute lifetime gives 90 s, and with no pending flow the timer fires at
    // once.
    const qint64 left = _pendingFlow ? expiresOf(*_pendingFlow) - _parts.now() : 0;
    _authTimer.start(std::chrono::milliseconds(std::clamp<qint64>(left, 0, _parts.timing.flowLifetime.count())));
}

QFuture<void> AccountState::cancelSignIn()
{
    // Raising the number makes any running _startSignIn return at its next check.
    ++_signInAttempt;
    _authTimer.stop();
    _pendingFlow.reset();
    _busy = false;
    co_await awaitOn(_values.remove("auth"), this);
    _emit();
}

QFuture<void> AccountState::handleReturn(QString link)
{
    if (link.size() > maxLinkLength)
        return readyFuture();
    const QUrl url(link, QUrl::StrictMode);
    // Only kelnvpn links without user info count. A payment link only triggers a check while
    // signed in.
    if (!url.isValid() || url.scheme() != QLatin1String("kelnvpn") || !url.userInfo().isEmpty())
        return readyFuture();
    if (url.host() == QLatin1String("payment"))
        return _stage == AccountStage::signedIn ? _paymentReturn() : readyFuture();
    // An auth link is taken only while a flow is pending and no claim runs, so a repeated link
    // cannot claim twice.
    if (url.host() != QLatin1String("auth") || _claiming || !_pendingFlow)
        return readyFuture();
    const QUrlQuery query(url);
    const QString flow = query.queryItemValue(QStringLiteral("flow"), QUrl::FullyDecoded);
    const QString code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    static const QRegularExpression codeShape(QStringLiteral("^[A-Za-z0-9_-]{32,128}$"));
    const auto flowId = _pendingFlow->find("flowId");
    // The flow id must equal the pending one, the code must be 32 to 128 letters, digits,
    // underscores or dashes, and the flow must be unexpired. Otherwise the link is dropped without
    // a message.
    if (flowId == _pendingFlow->end() || !flowId->is_string() || flow.toStdString() != flowId->get<std::string>()
        || !codeShape.match(code).hasMatch() || _parts.now() >= expiresOf(*_pendingFlow))
        return readyFuture();
    return _claim(code.toStdString());
}

QFuture<void> AccountState::_claim(std::string code)
{
    _claiming = true;
    std::exception_ptr failure;
    try {
        // The whole stored flow, including the poll token, verifier, device id and expiry, goes
        // with the handoff code.
        Json body = *_pendingFlow;
        body["handoff"] = std::move(code);
        const Json reply = co_await awaitOn(_send("POST", "/api/mobile/auth/claim", body, std::nullopt), this);
        // Everything is checked before anything is assigned.
        const auto token = reply.find("token");
        if (token == reply.end() || !token->is_string() || token->get<std::string>().empty())
            throw FormatException("Invalid session");
        Account account = Account::fromJson(objectMember(reply, "account"));
        _token = token->get<std::string>();
        _account = std::move(account);
        _stage = AccountStage::signedIn;
        // Status stays unknown until the refresh below fills in the subscription.
        _statusKnown = false;
        // The flow is spent once its claim was accepted, whatever follows.
        co_await awaitOn(cancelSignIn(), this);
        co_await awaitOn(_store.save(*_token, *_account), this);
        // Cleared before the refresh, because a claim failing after this point is handled by the
        // refresh itself and not by the catch below.
        _claiming = false;
        co_await awaitOn(refresh(), this);
        emit signInEnded();
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    _claiming = false;
    _message = describe(failure);
    _emit();
    emit signInEnded();
}

// ---------------------------------------------------------------- status

QFuture<void> AccountState::refresh()
{
    // One refresh per session at a time; a refresh of an earlier session
    // still running does not hold up the current one's.
    if (!_token || _refreshingToken == _token)
        return readyFuture();
    // Recording the token makes a second call for the same session return at once. done clears the
    // record only if it still names this token, so a newer session's refresh is left alone.
    _refreshingToken = _token;
    return _refresh(*_token);
}

QFuture<void> AccountState::_refresh(std::string token)
{
    // A result or failure that arrives after the session changed belongs to
    // the old one: dropped after every wait.
    auto stale = [this, token] { return _token != token; };
    auto done = [this, token] {
        if (_refreshingToken == token)
            _refreshingToken.reset();
    };
    std::exception_ptr failure;
    try {
        const Json reply = co_await awaitOn(_send("GET", "/api/vpn/me", std::nullopt, token), this);
        if (stale()) {
            done();
            co_return;
        }
        // The whole reply is parsed and checked before any member is assigned, so a malformed
        // reply changes nothing.
        Account account = Account::fromJson(objectMember(reply, "account"));
        const Json& subscriptionJson = objectMember(reply, "subscription");
        Subscription subscription = Subscription::fromJson(subscriptionJson);
        const auto balance = subscriptionJson.find("balanceUnits");
        // A missing or null balance reads as "0"; any other value is kept in its text form.
        std::string balanceUnits
            = balance == subscriptionJson.end() || balance->is_null() ? std::string("0") : jsonTextForm(*balance);
        const auto devices = reply.find("devices");
        if (devices == reply.end() || !devices->is_array()
            || !std::all_of(devices->begin(), devices->end(), [](const Json& d) { return d.is_object(); }))
            throw FormatException("devices is not a list of objects");
        // An invalid catalogue address throws here, still before any assignment.
        std::optional<std::string> url = catalogueUrl(reply, _parts.api.api);

        _account = std::move(account);
        _subscription = std::move(subscription);
        _balanceUnits = std::move(balanceUnits);
        _devices = *devices;
        _subscriptionUrl = std::move(url);
        _statusKnown = true;
        _message.reset();
        // Saved after the new account is assigned; the stale check below keeps a session that
        // changed during the save from being signalled or having its catalogue changed.
        co_await awaitOn(_store.save(token, *_account), this);
        if (stale()) {
            done();
            co_return;
        }
        _emit();
        co_await awaitOn(_catalogue(_subscriptionUrl, _account->userId), this);
        // A failure getting chain capabilities fails the whole refresh, while a card failure only
        // leaves the card offer at its default.
        BillingCapabilities chain = co_await awaitOn(_parts.chainBilling.capabilities(this), this);
        PlategaCapabilities card;
        try {
            card = co_await awaitOn(_parts.cardBilling.capabilities(this), this);
        } catch (...) {
            // Only the card offer goes.
        }
        if (stale()) {
            done();
            co_return;
        }
        _chainCapabilities = std::move(chain);
        _cardCapabilities = std::move(card);
        _emit();
        done();
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    done();
    if (stale())
        co_return;
    bool unauthorized = false;
    try {
        std::rethrow_exception(failure);
    } catch (const VpnApiError& e) {
        // A 401 means the server no longer accepts the token, which leads to a local sign-out and
        // a prompt to sign in again. Other failures keep the session and show their message.
        unauthorized = e.status() == 401;
    } catch (...) {
    }
    if (unauthorized) {
        co_await awaitOn(signOut(), this);
        _message = std::string(m::signInAgain);
    } else {
        _message = describe(failure);
    }
    _emit();
}

// ---------------------------------------------------------------- sign-out

QFuture<void> AccountState::signOut()
{
    if (_signingOut)
        return readyFuture();
    _signingOut = true;
    _busy = true;
    _emit();
    return _signOut();
}

QFuture<void> AccountState::_signOut()
{
    if (_token) {
        try {
            // The logout request is sent with the old token and may fail; local state is cleared
            // either way.
            co_await awaitOn(_send("POST", "/api/vpn/logout", std::nullopt, _token), this);
        } catch (...) {
            // Signed out locally all the same.
        }
    }
    std::exception_ptr failure;
    // Resetting the token first makes every refresh or payment check still running for this
    // session stale.
    _token.reset();
    _account.reset();
    _subscription = Subscription{};
    _statusKnown = false;
    _devices = Json::array();
    _balanceUnits = "0";
    _subscriptionUrl.reset();
    _stage = AccountStage::signedOut;
    // Any awaited payment ends with the session.
    stopWaiting();
    try {
        co_await awaitOn(cancelSignIn(), this);
        co_await awaitOn(_store.clear(), this);
        co_await awaitOn(_catalogue(std::nullopt, std::nullopt), this);
    } catch (...) {
        failure = std::current_exception();
    }
    // The flags are cleared before a store failure is rethrown, so a failed sign-out never leaves
    // the model busy.
    _signingOut = false;
    _busy = false;
    _emit();
    if (failure)
        std::rethrow_exception(failure);
}

QFuture<void> AccountState::revokeDevice(std::string id)
{
    if (!_token || _busy)
        return readyFuture();
    _busy = true;
    _message.reset();
    _emit();
    return _revoke(std::move(id));
}

QFuture<void> AccountState::_revoke(std::string id)
{
    // Whether the revoked device is this one is taken from the last refreshed device list, before
    // the request is sent.
    const bool isCurrent = std::any_of(_devices.begin(), _devices.end(), [&](const Json& device) {
        const auto deviceId = device.find("id");
        const auto current = device.find("current");
        return deviceId != device.end() && jsonTextForm(*deviceId) == id && current != device.end()
            && current->is_boolean() && current->get<bool>();
    });
    std::exception_ptr failure;
    try {
        Json body = Json::object();
        body["id"] = id;
        const Json reply = co_await awaitOn(_send("POST", "/api/vpn/devices/revoke", body, _token), this);
        const auto pending = reply.find("pending");
        // Revoking this device ends the local session; any other revocation just reloads the list.
        if (isCurrent) {
            co_await awaitOn(signOut(), this);
        } else {
            co_await awaitOn(refresh(), this);
        }
        // Set after the sign-out or refresh, so the pending notice replaces any message they left.
        if (pending != reply.end() && pending->is_boolean() && pending->get<bool>())
            _message = std::string(m::revokePending);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        _message = describe(failure);
    _busy = false;
    _emit();
}

// ---------------------------------------------------------------- payments

QFuture<std::optional<Json>> AccountState::_readOrder(const char* name)
{
    const std::optional<std::string> text = co_await awaitOn(_values.read(name), this);
    if (!text)
        co_return std::nullopt;
    // Unparsable text does not throw here; it gives a discarded value, which the object check
    // rejects.
    Json order = Json::parse(*text, nullptr, false);
    // Anything that is not an object counts as no order.
    if (!order.is_object())
        co_return std::nullopt;
    co_return order;
}

// Both ways to pay: sign in first, one account operation at a time, in the
// payment queue; a failure becomes the message.
QFuture<bool> AccountState::_startPayment(std::function<QFuture<void>(std::string token)> work)
{
    // Without a session, paying starts a sign-in and reports false, leaving the user to try again
    // once signed in.
    if (!_token) {
        beginSignIn();
        return QtFuture::makeReadyFuture(false);
    }
    if (_busy)
        return QtFuture::makeReadyFuture(false);
    _busy = true;
    _message.reset();
    _emit();
    // The token is captured at queue time; both payment workers compare it with the current one
    // after their first wait.
    return _paymentChain.run<bool>(
        [this, work = std::move(work), token = *_token] { return _finishPayment(work(token)); });
}

QFuture<bool> AccountState::_finishPayment(QFuture<void> work)
{
    std::exception_ptr failure;
    try {
        co_await awaitOn(work, this);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        _message = describe(failure);
    _busy = false;
    _emit();
    // True only when the work finished without throwing; the order may still be pending in the
    // browser.
    co_return !failure;
}

QFuture<bool> AccountState::pay(int months)
{
    // A signed-in user can pay only for one month. Signed out, any count leads to the sign-in that
    // _startPayment begins.
    if (_token && months != 1)
        return QtFuture::makeReadyFuture(false);
    return _startPayment([this](std::string token) { return _pay(std::move(token)); });
}

QFuture<void> AccountState::_pay(std::string token)
{
    BillingCapabilities capabilities = co_await awaitOn(_parts.chainBilling.capabilities(this), this);
    // The session changed or ended during the capabilities call.
    if (_token != token || !_account)
        throw VpnApiError(0, std::string(m::signInAgain));
    _chainCapabilities = std::move(capabilities);
    const BillingPlan* plan = _chainCapabilities.monthlyPlan();
    if (plan == nullptr)
        throw VpnApiError(0, std::string(bm::planUnavailable));
    const std::string planId = plan->id();
    const std::string userId = _account->userId;
    const std::optional<Json> stored = co_await awaitOn(_readOrder("order"), this);
    // A retry for the same account and plan reuses the stored idempotency key, so the server can
    // recognise the repeated order.
    std::optional<std::string> key = reusableKey(stored, userId, planId);
    if (!key) {
        key = MobileSession::random();
        // The new key is written before the order is created, so it is found again if creation
        // fails or the app stops midway.
        co_await awaitOn(_values.write("order", orderRecord(userId, std::nullopt, key, planId)), this);
    }
    const BillingOrder order = co_await awaitOn(_parts.chainBilling.createOrder(*key, planId, token, this), this);
    // Any final answer ends a wait on this same order id.
    if (order.status != BillingOrderStatus::pending)
        _stopWaitingFor(PaymentKind::chain, order.id);
    if (order.status == BillingOrderStatus::paid) {
        co_await awaitOn(_values.remove("order"), this);
        co_await awaitOn(refresh(), this);
    } else if (order.status != BillingOrderStatus::pending) {
        co_await awaitOn(_values.remove("order"), this);
        throw VpnApiError(0, std::string(bm::chainOrderClosed));
    } else {
        // The record now carries the server's id, so later checks can ask for the order's status.
        co_await awaitOn(_values.write("order", orderRecord(userId, order.id, key, planId)), this);
        if (!_parts.openUrl || !_parts.openUrl(order.checkoutUrl->toString(QUrl::FullyEncoded)))
            throw VpnApiError(0, std::string(bm::chainOpenFailed));
        _startWaiting(PaymentKind::chain, order.id);
    }
}

QFuture<bool> AccountState::payCard(std::string planId)
{
    return _startPayment(
        [this, planId = std::move(planId)](std::string token) { return _payCard(planId, std::move(token)); });
}

QFuture<void> AccountState::_payCard(std::string planId, std::string token)
{
    const PlategaOrder order = co_await awaitOn(_parts.cardBilling.createOrder(planId, token, this), this);
    if (_token != token || !_account)
        throw VpnApiError(0, std::string(m::signInAgain));
    if (order.status == BillingOrderStatus::paid) {
        co_await awaitOn(refresh(), this);
    } else if (order.status != BillingOrderStatus::pending) {
        throw VpnApiError(0, std::string(bm::cardOrderClosed));
    } else {
        co_await awaitOn(_values.write("card_order", orderRecord(_account->userId, order.id)), this);
        if (!_parts.openUrl || !_parts.openUrl(order.checkoutUrl->toString(QUrl::FullyEncoded)))
            throw VpnApiError(0, std::string(bm::cardOpenFailed));
        _startWaiting(PaymentKind::card, order.id);
    }
}

void AccountState::_startWaiting(PaymentKind kind, std::string orderId)
{
    // Replaces any earlier awaited order and restarts the tick count.
    _awaited = AwaitedOrder{kind, std::move(orderId)};
    _paymentTicks = 0;
    // Chain and card orders each use their own check period and, in _onPaymentTick, their own
    // limit.
    _paymentTimer.start(kind == PaymentKind::chain ? _parts.timing.chainCheckPeriod : _parts.timing.cardCheckPeriod);
}

QFuture<void> AccountState::_onPaymentTick()
{
    if (!_awaited)
        co_return;
    const int limit = _awaited->kind == PaymentKind::chain ? _parts.timing.chainCheckLimit
                                                            : _parts.timing.cardCheckLimit;
    // With a limit of 3, ticks 1 to 3 check and the fourth ends the wait without a check.
    if (++_paymentTicks > limit) {
        stopWaiting();
        co_return;
    }
    co_await awaitOn(_checkPayment(), this);
    // The next period starts when this check is done: a slow check never
    // swallows ticks, so the limit counts real checks.
    if (_awaited && !_paymentTimer.isActive())
        _paymentTimer.start();
}

bool AccountState::_stopWaitingFor(PaymentKind kind, const std::string& orderId)
{
    // Another order's end is only recorded: the wait belongs to its own.
    if (!_awaited || _awaited->kind != kind || _awaited->orderId != orderId)
        return false;
    stopWaiting();
    return true;
}

void AccountState::stopWaiting()
{
    _paymentTimer.stop();
    _awaited.reset();
    _emit();
}

QFuture<void> AccountState::_paymentReturn()
{
    // A return from the payment page checks the stored orders first, then refreshes the status.
    co_await awaitOn(_checkPayment(), this);
    co_await awaitOn(refresh(), this);
}

QFuture<void> AccountState::_checkPayment()
{
    // One check at a time: the flag is set while the check is queued and cleared in _checkOrders.
    if (!_token || _checkingPayment)
        return readyFuture();
    _checkingPayment = true;
    return _paymentChain.run<void>([this, token = *_token] { return _checkOrders(token); });
}

QFuture<void> AccountState::_checkOrders(std::string token)
{
    std::exception_ptr failure;
    try {
        // Card first, then chain; a failure in the card check skips the chain check this round.
        co_await awaitOn(_checkStored(PaymentKind::card, token), this);
        co_await awaitOn(_checkStored(PaymentKind::chain, token), this);
    } catch (...) {
        failure = std::current_exception();
    }
    _checkingPayment = false;
    // A failure is shown only if the session that started the check is still current.
    if (failure && _token == token) {
        _message = describe(failure);
        _emit();
    }
}

// The stored order of one kind, asked of its provider; a final status ends it.
QFuture<void> AccountState::_checkStored(PaymentKind kind, std::string token)
{
    if (_token != token || !_account)
        co_return;
    const bool card = kind == PaymentKind::card;
    const char* value = card ? "card_order" : "order";
    // Only an order of this account with a server id is polled; a chain record written before
    // createOrder has no id member.
    const auto id = storedOrderId(co_await awaitOn(_readOrder(value), this), _account->userId);
    if (!id)
        co_return;
    BillingOrderStatus status;
    if (card)
        status = (co_await awaitOn(_parts.cardBilling.order(*id, token, this), this)).status;
    else
        status = (co_await awaitOn(_parts.chainBilling.order(*id, token, this), this)).status;
    // A pending order keeps its record for the next check, and a changed session drops the result.
    if (_token != token || status == BillingOrderStatus::pending)
        co_return;
    // Taken before the record is removed: whether the page was waiting on this very order.
    const bool awaited = _stopWaitingFor(kind, *id);
    co_await awaitOn(_values.remove(value), this);
    if (status == BillingOrderStatus::paid) {
        co_await awaitOn(refresh(), this);
    } else {
        // A chain order always gets the closed-unpaid text, while a card order tells underpaid
        // apart from every other failure.
        const std::string_view closed = !card                                    ? bm::chainClosedUnpaid
                                        : status == BillingOrderStatus::underpaid ? bm::cardUnderpaid
                                                                                  : bm::cardFailed;
        _message = std::string(closed);
        _emit();
    }
    // Only the awaited order's end is reported to the page; other orders end quietly apart from
    // their message.
    if (awaited)
        emit paymentEnded(kind, status);
}

} // namespace keln
