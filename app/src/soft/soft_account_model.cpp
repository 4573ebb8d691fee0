/*
 * Exposes the account state to the interface as captions, flags and lists of maps, and forwards
 * user actions back to AccountState. Each getter derives its value on demand from the state, and
 * any change of the state is re-emitted as changed. Most captions are empty until the user is
 * signed in, and those that depend on the subscription also wait until its status is known. The
 * legal links are fixed at construction from the site origin.
 */
#include "soft/soft_account_model.hpp"

#include "core/json_member.hpp"
#include "soft/account_panel_text.hpp"
#include "state/account_state.hpp"

#include <QVariantMap>

namespace keln {
namespace {

struct LegalPage {
    const char* caption;
    const char* path;
};

// Captions and paths of the legal links, in the order openLegal indexes them.
constexpr LegalPage legalPages[] = {
    {"Соглашение", "/legal/terms.html"},
    {"Конфиденциальность", "/legal/privacy.html"},
    {"Тарифы", "/legal/tariffs.html"},
    {"Контакты", "/legal/contacts.html"},
};

QString text(const std::string& value) { return QString::fromStdString(value); }

// The device's member as text; absent or null reads as empty.
QString memberText(const nlohmann::json& device, const char* key)
{
    const nlohmann::json* value = device.is_object() ? presentMember(device, key) : nullptr;
    return value != nullptr ? text(jsonTextForm(*value)) : QString();
}

bool isCurrent(const nlohmann::json& device)
{
    // True only for an object whose current member is the boolean true; a string or a number there
    // does not count.
    const auto current = device.is_object() ? device.find("current") : device.end();
    return current != device.end() && current->is_boolean() && current->get<bool>();
}

} // namespace

SoftAccountModel::SoftAccountModel(AccountState& state, QString siteOrigin, OpenUrl openUrl, QObject* parent)
    : QObject(parent), _state(state), _openUrl(std::move(openUrl))
{
    // Each address is the origin followed by the path as is; the paths bring their own leading
    // slash.
    for (const LegalPage& page : legalPages)
        _legalLinks.append(QVariantMap{{QStringLiteral("caption"), QString::fromUtf8(page.caption)},
                                       {QStringLiteral("address"), siteOrigin + QString::fromLatin1(page.path)}});
    // A single signal stands for every property, so each change of the state makes QML re-read all
    // of them.
    connect(&_state, &AccountState::changed, this, &SoftAccountModel::changed);
}

bool SoftAccountModel::loading() const { return _state.stage() == AccountStage::loading; }
bool SoftAccountModel::signedIn() const { return _state.signedIn(); }
bool SoftAccountModel::busy() const { return _state.busy(); }
bool SoftAccountModel::_lifetime() const { return _state.subscription().lifetime; }

QString SoftAccountModel::title() const
{
    // Falls back to the fixed caption when signed out or when the state has no account.
    return signedIn() && _state.account() ? text(_state.account()->displayName()) : QStringLiteral("KELN ID");
}

QString SoftAccountModel::statusLine() const
{
    if (!signedIn())
        return {};
    if (!_state.statusKnown())
        return QStringLiteral("Проверяем срок подписки…");
    const QString label = text(_state.subscription().statusLabel());
    // A lifetime subscription shows its label alone; any other has the subscription caption put
    // before it.
    return _lifetime() ? label : QStringLiteral("Подписка · ") + label;
}

QString SoftAccountModel::untilLine() const
{
    if (!signedIn() || !_state.statusKnown())
        return {};
    return _lifetime() ? QStringLiteral("Без ограничения срока")
                       : QStringLiteral("До ") + text(_state.subscription().untilLabel());
}

QString SoftAccountModel::kelnId() const
{
    // Empty until the status is known and the account carries an id.
    if (!signedIn() || !_state.statusKnown() || !_state.account() || !_state.account()->kelnId)
        return {};
    return text(*_state.account()->kelnId);
}

// Work in progress while signed out is taken as the browser sign-in under way, which also switches
// signInLabel.
bool SoftAccountModel::signInWaiting() const { return !signedIn() && busy(); }

QString SoftAccountModel::signInLabel() const
{
    return signInWaiting() ? QStringLiteral("Ждём вход в браузере…") : QStringLiteral("Войти через KELN ID");
}

// Unlike cardVisible, this does not depend on being signed in.
bool SoftAccountModel::chainVisible() const { return !_lifetime(); }

QString SoftAccountModel::chainPrice() const { return AccountPanelText::monthlyPrice(_state.chainMonthlyPlan()); }

QString SoftAccountModel::balanceLine() const
{
    return signedIn() ? QStringLiteral("Баланс VPN: ") + AccountPanelText::balance(_state.balanceUnits()) : QString();
}

bool SoftAccountModel::chainWaiting() const { return _state.awaitedPayment() == PaymentKind::chain; }

QString SoftAccountModel::chainPayLabel() const
{
    return chainWaiting() ? QStringLiteral("Открыть оплату") : QStringLiteral("Оплатить месяц");
}

bool SoftAccountModel::cardVisible() const
{
    return signedIn() && _state.cardCapabilities().enabled && !_lifetime();
}

QVariantList SoftAccountModel::cardPlans() const
{
    QVariantList list;
    if (!cardVisible())
        return list;
    const auto& plans = _state.cardCapabilities().plans;
    // Each label is months, a separator, the price and the discount against all plans, for example
    // "12 months · price" plus whatever discount text AccountPanelText gives.
    for (const BillingPlan& plan : plans)
        list.append(QVariantMap{{QStringLiteral("id"), text(plan.id())},
                                {QStringLiteral("label"), AccountPanelText::months(plan.months()) + QStringLiteral(" · ")
                                                              + text(plan.priceLabel())
                                                              + AccountPanelText::discount(plan, plans)}});
    return list;
}

bool SoftAccountModel::cardWaiting() const { return _state.awaitedPayment() == PaymentKind::card; }

QString SoftAccountModel::devicesTitle() const
{
    if (!signedIn())
        return {};
    // Counts every listed device against the limit: two devices with a limit of 5 read "…2/5".
    return QStringLiteral("Устройства · %1/%2").arg(_state.devices().size()).arg(_state.subscription().deviceLimit);
}

QVariantList SoftAccountModel::devices() const
{
    QVariantList list;
    if (!signedIn())
        return list;
    for (const auto& device : _state.devices()) {
        // The current device gets its own detail line and a warning that revoking signs this
        // device out.
        const bool current = isCurrent(device);
        list.append(QVariantMap{
            {QStringLiteral("id"), memberText(device, "id")},
            {QStringLiteral("name"), memberText(device, "name")},
            {QStringLiteral("detail"), current ? QStringLiteral("Это устройство") : QStringLiteral("KELN VPN")},
            {QStringLiteral("revokeText"), current ? QStringLiteral("Вы выйдете из аккаунта на этом устройстве.")
                                                   : QStringLiteral("Устройство потеряет доступ к серверам KELN VPN.")},
        });
    }
    return list;
}

QString SoftAccountModel::message() const
{
    return _state.message() ? text(*_state.message()) : QString();
}

void SoftAccountModel::signIn() { _state.beginSignIn(); }
void SoftAccountModel::cancelSignIn() { _state.cancelSignIn(); }
void SoftAccountModel::refresh() { _state.refresh(); }
void SoftAccountModel::signOut() { _state.signOut(); }
void SoftAccountModel::revokeDevice(const QString& id) { _state.revokeDevice(id.toStdString()); }
void SoftAccountModel::payChain() { _state.pay(1); }
void SoftAccountModel::payCard(const QString& planId) { _state.payCard(planId.toStdString()); }

// An index outside the list, or a missing opener, does nothing.
void SoftAccountModel::openLegal(int index)
{
    // The result is ignored: the links are a courtesy.
    if (index >= 0 && index < _legalLinks.size() && _openUrl)
        _openUrl(_legalLinks[index].toMap()[QStringLiteral("address")].toString());
}

} // namespace keln
