#pragma once
// Whether the user is signed in with a KELN ID account, and everything the
// account asks of the maker's API server: browser sign-in (PKCE, the link
// comes back through the desktop link inbox), the status refresh, devices,
// revocation and sign-out. The maker's catalogue goes to the catalogue
// receiver, one change after another in call order.
#include "account/account.hpp"
#include "account/account_store.hpp"
#include "account/mobile_session.hpp"
#include "account/secure_values.hpp"
#include "account/subscription.hpp"
#include "core/operation_chain.hpp"
#include "deployment/deployment.hpp"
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

class AccountState : public QObject {
    Q_OBJECT
public:
    struct Timing {
        std::chrono::milliseconds refreshPeriod{600'000};
        std::chrono::milliseconds inboxPeriod{1'000};
        std::chrono::milliseconds flowLifetime{300'000};
    };

    // What the state reaches outside itself; tests hand in stand-ins.
    struct Parts {
        MobileSession::Endpoint api = MobileSession::Endpoint::fromDeployment();
        // The sign-in page must be on the maker's site.
        TrustedOrigin site = TrustedOrigin(Deployment::current().siteOrigin);
        // The desktop link inbox.
        std::function<std::optional<QString>()> takeLink;
        // Opens the authorization page; false when no browser could start.
        std::function<bool(const QString&)> openUrl;
        // Milliseconds since the Unix epoch.
        std::function<qint64()> now;
        std::function<QString()> hostName;
        Timing timing;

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
    QString deviceName() const;

signals:
    void changed();
    // A browser sign-in ended: claimed (the refresh after it included),
    // failed, or expired.
    void signInEnded();

private:
    QFuture<void> _restore();
    QFuture<void> _startSignIn(int attempt);
    QFuture<void> _claim(std::string code);
    QFuture<void> _refresh(std::string token);
    QFuture<void> _signOut();
    QFuture<void> _revoke(std::string id);
    QFuture<void> _catalogue(std::optional<std::string> url, std::optional<std::string> accountId);
    QFuture<nlohmann::json> _send(QByteArray method, std::string path, std::optional<nlohmann::json> body,
                                  std::optional<std::string> token);
    void _scheduleAuthTimeout();
    void _takeInboxLink();
    std::string _describe(std::exception_ptr failure) const;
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

    // Bumped by every begin and cancel: a start reply of an attempt that is
    // no longer current is dropped.
    int _signInAttempt = 0;
    // The session whose refresh runs.
    std::optional<std::string> _refreshingToken;
    bool _claiming = false;
    bool _signingOut = false;
    bool _disposed = false;

    QTimer _authTimer;
    QTimer _refreshTimer;
    QTimer _inboxTimer;
};

} // namespace keln
