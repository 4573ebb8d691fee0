#pragma once
// Whether the user is signed in with a KELN ID account, and everything the
// account asks of the maker's API server: browser sign-in (PKCE, the link
// comes back through the desktop link inbox), the status refresh, devices,
// revocation and sign-out, and the payments of both providers with their
// order checks. The maker's catalogue goes to the catalogue receiver, one
// change after another in call order.
#include "account/account.hpp"
#include "account/account_store.hpp"
#include "account/mobile_session.hpp"
#include "account/secure_values.hpp"
#include "account/subscription.hpp"
#include "core/operation_chain.hpp"
#include "deployment/deployment.hpp"
#include "payments/keln_chain_billing.hpp"
#include "payments/platega_billing.hpp"
#include "state/keln_catalogue_receiver.hpp"

#include <nlohmann/json.hpp>

#include <QFuture>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <string>

namespace keln {

enum class AccountStage { loading, signedOut, signedIn };
enum class PaymentKind { chain, card };

class AccountState : public QObject {
    Q_OBJECT
public:
    struct Timing {
        std::chrono::milliseconds refreshPeriod{600'000};
        std::chrono::milliseconds inboxPeriod{1'000};
        std::chrono::milliseconds flowLifetime{300'000};
        // Order checks while a checkout page is open; the wait ends after
        // the limit of ticks (about ten minutes either way).
        std::chrono::milliseconds chainCheckPeriod{15'000};
        int chainCheckLimit = 40;
        std::chrono::milliseconds cardCheckPeriod{10'000};
        int cardCheckLimit = 60;
    };

    // What the state reaches outside itself; tests hand in stand-ins.
    struct Parts {
        MobileSession::Endpoint api = MobileSession::Endpoint::fromDeployment();
        // The sign-in page must be on the maker's site.
        TrustedOrigin site = TrustedOrigin(Deployment::current().siteOrigin);
        // The desktop link inbox.
        std::function<std::optional<QString>()> takeLink;
        // Opens the authorization and checkout pages; false when no browser
        // could start.
        std::function<bool(const QString&)> openUrl;
        // Milliseconds since the Unix epoch.
        std::function<qint64()> now;
        std::function<QString()> hostName;
        Timing timing;
        KelnChainBilling chainBilling = KelnChainBilling::fromDeployment();
        PlategaBilling cardBilling = PlategaBilling::fromDeployment();

        // The deployment's servers, the real clock and host name; the inbox
        // and the browser are the caller's.
        static Parts withDefaults(std::function<std::optional<QString>()> takeLink,
                                  std::function<bool(const QString&)> openUrl);
    };

    explicit AccountState(Parts parts, QObject* parent = nullptr);
    ~AccountState() override;

    // Bound once by the application root: AppState.setKelnAccount.
    void bindCatalogue(KelnCatalogueReceiver* receiver) { _catalogueReceiver = receiver; }

    QFuture<void> restore();
    QFuture<void> resume();
    QFuture<void> beginSignIn();
    QFuture<void> cancelSignIn();
    QFuture<void> handleReturn(QString link);
    QFuture<void> refresh();
    QFuture<void> signOut();
    QFuture<void> revokeDevice(std::string id);
    // Buys the one-month KELN Chain plan; only 1 is accepted. True when the
    // order was paid at once or its checkout page was opened.
    QFuture<bool> pay(int months);
    // Buys a card plan; true as for `pay`.
    QFuture<bool> payCard(std::string planId);
    // Ends the wait for a payment; the stored orders stay.
    void stopWaiting();
    void dispose();

    AccountStage stage() const { return _stage; }
    const std::optional<Account>& account() const { return _account; }
    const Subscription& subscription() const { return _subscription; }
    bool signedIn() const { return _stage == AccountStage::signedIn; }
    const std::optional<std::string>& message() const { return _message; }
    bool busy() const { return _busy; }
    bool statusKnown() const { return _statusKnown; }
    const nlohmann::json& devices() const { return _devices; }
    const std::string& balanceUnits() const { return _balanceUnits; }
    const std::optional<std::string>& subscriptionUrl() const { return _subscriptionUrl; }
    bool signInPending() const { return _pendingFlow.has_value(); }
    const BillingCapabilities& chainCapabilities() const { return _chainCapabilities; }
    const PlategaCapabilities& cardCapabilities() const { return _cardCapabilities; }
    // The plan `pay(1)` buys, when the last capabilities read offer one.
    const BillingPlan* chainMonthlyPlan() const { return _chainCapabilities.monthlyPlan(); }
    bool awaitingPayment() const { return _awaited.has_value(); }
    // Which kind of payment the running wait is for.
    std::optional<PaymentKind> awaitedPayment() const
    {
        return _awaited ? std::optional(_awaited->kind) : std::nullopt;
    }
    QString deviceName() const;
    // The sentence shown for a failure of an account or payment request:
    // the server's or the application's own text, else the generic one.
    static std::string describe(std::exception_ptr failure);

signals:
    void changed();
    // A browser sign-in ended: claimed (the refresh after it included),
    // failed, or expired.
    void signInEnded();
    // The order a wait was for reached a final status (a paid one after the
    // refresh it causes).
    void paymentEnded(PaymentKind kind, BillingOrderStatus status);

private:
    QFuture<void> _restore();
    QFuture<void> _startSignIn(int attempt);
    QFuture<void> _claim(std::string code);
    QFuture<void> _refresh(std::string token);
    QFuture<void> _signOut();
    QFuture<void> _revoke(std::string id);
    QFuture<bool> _startPayment(std::function<QFuture<void>(std::string token)> work);
    QFuture<bool> _finishPayment(QFuture<void> work);
    QFuture<void> _pay(std::string token);
    QFuture<void> _payCard(std::string planId, std::string token);
    QFuture<void> _checkPayment();
    QFuture<void> _checkStored(PaymentKind kind, std::string token);
    QFuture<void> _checkOrders(std::string token);
    QFuture<void> _paymentReturn();
    QFuture<std::optional<nlohmann::json>> _readOrder(const char* name);
    void _startWaiting(PaymentKind kind, std::string orderId);
    // Ends the wait when it is for this order; whether it was.
    bool _stopWaitingFor(PaymentKind kind, const std::string& orderId);
    QFuture<void> _onPaymentTick();
    QFuture<void> _catalogue(std::optional<std::string> url, std::optional<std::string> accountId);
    QFuture<nlohmann::json> _send(QByteArray method, std::string path, std::optional<nlohmann::json> body,
                                  std::optional<std::string> token);
    void _scheduleAuthTimeout();
    void _takeInboxLink();
    void _emit();

    Parts _parts;
    SecureValues _values;
    AccountStore _store;
    OperationChain _catalogueChain;
    KelnCatalogueReceiver* _catalogueReceiver = nullptr;

    AccountStage _stage = AccountStage::loading;
    std::optional<Account> _account;
    Subscription _subscription;
    std::optional<std::string> _token;
    std::optional<std::string> _message;
    bool _busy = false;
    bool _statusKnown = false;
    nlohmann::json _devices = nlohmann::json::array();
    std::string _balanceUnits = "0";
    std::optional<std::string> _subscriptionUrl;
    std::optional<nlohmann::json> _pendingFlow;
    BillingCapabilities _chainCapabilities;
    PlategaCapabilities _cardCapabilities;

    // The order the running wait belongs to.
    struct AwaitedOrder {
        PaymentKind kind;
        std::string orderId;
    };
    std::optional<AwaitedOrder> _awaited;
    int _paymentTicks = 0;

    // Bumped by every begin and cancel: a start reply of an attempt that is
    // no longer current is dropped.
    int _signInAttempt = 0;
    // The session whose refresh runs.
    std::optional<std::string> _refreshingToken;
    bool _claiming = false;
    bool _signingOut = false;
    bool _checkingPayment = false;
    bool _disposed = false;
    // Payments and order checks read, change and write the stored orders:
    // one after another.
    OperationChain _paymentChain;

    QTimer _authTimer;
    QTimer _refreshTimer;
    QTimer _inboxTimer;
    QTimer _paymentTimer;
};

} // namespace keln
