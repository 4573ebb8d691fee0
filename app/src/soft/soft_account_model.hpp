#pragma once
// The "Подписка и оплата" page: every text and switch of the account panel,
// following the account state; the page keeps nothing of its own.
#include <QObject>
#include <QString>
#include <QVariantList>

#include <functional>

namespace keln {

class AccountState;

class SoftAccountModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    // The account card.
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY changed)
    Q_PROPERTY(QString untilLine READ untilLine NOTIFY changed)
    Q_PROPERTY(QString kelnId READ kelnId NOTIFY changed)
    Q_PROPERTY(QString signInLabel READ signInLabel NOTIFY changed)
    // A browser sign-in runs: the sign-in button waits, "Отменить вход" shows.
    Q_PROPERTY(bool signInWaiting READ signInWaiting NOTIFY changed)
    // The two offers, hidden for a lifetime subscription.
    Q_PROPERTY(bool chainVisible READ chainVisible NOTIFY changed)
    Q_PROPERTY(QString chainPrice READ chainPrice NOTIFY changed)
    Q_PROPERTY(QString balanceLine READ balanceLine NOTIFY changed)
    Q_PROPERTY(QString chainPayLabel READ chainPayLabel NOTIFY changed)
    Q_PROPERTY(bool chainWaiting READ chainWaiting NOTIFY changed)
    Q_PROPERTY(bool cardVisible READ cardVisible NOTIFY changed)
    // Each: id, label ("3 месяца · 800,00 ₽ · −11%").
    Q_PROPERTY(QVariantList cardPlans READ cardPlans NOTIFY changed)
    Q_PROPERTY(bool cardWaiting READ cardWaiting NOTIFY changed)
    // The devices card.
    Q_PROPERTY(QString devicesTitle READ devicesTitle NOTIFY changed)
    // Each: id, name, detail ("Это устройство" or "KELN VPN"), revokeText.
    Q_PROPERTY(QVariantList devices READ devices NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    // Each: caption, address; under the deployment's site.
    Q_PROPERTY(QVariantList legalLinks READ legalLinks CONSTANT)

public:
    using OpenUrl = std::function<bool(const QString&)>;

    SoftAccountModel(AccountState& state, QString siteOrigin, OpenUrl openUrl, QObject* parent = nullptr);

    bool loading() const;
    bool signedIn() const;
    bool busy() const;
    QString title() const;
    QString statusLine() const;
    QString untilLine() const;
    QString kelnId() const;
    QString signInLabel() const;
    bool signInWaiting() const;
    bool chainVisible() const;
    QString chainPrice() const;
    QString balanceLine() const;
    QString chainPayLabel() const;
    bool chainWaiting() const;
    bool cardVisible() const;
    QVariantList cardPlans() const;
    bool cardWaiting() const;
    QString devicesTitle() const;
    QVariantList devices() const;
    QString message() const;
    QVariantList legalLinks() const { return _legalLinks; }

    Q_INVOKABLE void signIn();
    Q_INVOKABLE void cancelSignIn();
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void signOut();
    // After the revoke dialog's "Отозвать".
    Q_INVOKABLE void revokeDevice(const QString& id);
    Q_INVOKABLE void payChain();
    Q_INVOKABLE void payCard(const QString& planId);
    Q_INVOKABLE void openLegal(int index);

signals:
    void changed();

private:
    bool _lifetime() const;

    AccountState& _state;
    QVariantList _legalLinks;
    OpenUrl _openUrl;
};

} // namespace keln
