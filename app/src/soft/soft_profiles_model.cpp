/*
 * Shows the application state's locations and subscription sources on the profiles page and passes
 * the page's actions back to the state. On every state change `_locations` is refreshed and the
 * source list rebuilt, which is announced only when it differs. Refreshes run as coroutines tagged
 * with `_page`, which counts page openings. A refresh that finishes after a reopen shows no notice
 * and leaves the new page's busy flag alone.
 */
#include "soft/soft_profiles_model.hpp"

#include "core/future_coroutine.hpp"
#include "core/russian_plural.hpp"
#include "state/app_state.hpp"

#include <algorithm>

namespace keln {
namespace {

constexpr const char* listRefreshed = "Список серверов обновлён";
constexpr const char* listRefreshFailed = "Не удалось обновить. Прежние профили сохранены.";
constexpr const char* sourceRefreshed = "Подписка обновлена";
constexpr const char* sourceRefreshFailed = "Не удалось обновить подписку";

} // namespace

SoftProfilesModel::SoftProfilesModel(AppState& state, QObject* parent) : QObject(parent), _state(state)
{
    connect(&_state, &AppState::changed, this, &SoftProfilesModel::_onStateChanged);
    _onStateChanged();
}

void SoftProfilesModel::_onStateChanged()
{
    const auto& selected = _state.selected();
    // With nothing selected, an empty profile name is passed.
    _locations.update(_state.locations(), _state.profileCategory(), selected ? selected->profile.name() : std::string());

    QVariantList sources;
    for (const auto& source : _state.subscriptions()) {
        // Each line is the profile count, with the noun form russianCount picks from the three
        // forms given.
        const auto count = std::int64_t(source.profileIds.size());
        sources.append(QVariantMap{
            {QStringLiteral("id"), QString::fromStdString(source.id)},
            {QStringLiteral("name"), QString::fromStdString(source.name)},
            {QStringLiteral("line"), QString::fromStdString(russianCount(count, "профиль", "профиля", "профилей"))},
        });
    }
    if (sources != _subscriptions) {
        _subscriptions = std::move(sources);
        emit subscriptionsChanged();
    }
    // Sent on every state change, because the other properties read the state directly.
    emit changed();
}

int SoftProfilesModel::category() const { return _state.profileCategory(); }
void SoftProfilesModel::setCategory(int category) { _state.setProfileCategory(category); }
bool SoftProfilesModel::hasSubscriptions() const { return !_state.subscriptions().empty(); }
bool SoftProfilesModel::refreshing() const { return _state.refreshingSubscriptions(); }
bool SoftProfilesModel::autoRefresh() const { return _state.autoRefreshSubscriptions(); }
void SoftProfilesModel::setAutoRefresh(bool value) { _state.setSubscriptionAutoRefresh(value); }
QString SoftProfilesModel::summary() const { return _state.subscriptionErrorText(); }

QString SoftProfilesModel::emptyText() const
{
    if (_locations.count() > 0)
        return QString();
    // Text appears only when the current category has no rows; category 2 invites adding a
    // subscription instead.
    return category() == 2 ? QStringLiteral("Добавьте свою подписку кнопкой +")
                           : QStringLiteral("В этой категории пока нет профилей");
}

void SoftProfilesModel::open()
{
    // Starting a new page generation clears the busy flag, so a single-source refresh left from an
    // earlier visit no longer blocks this one.
    ++_page;
    _busy = false;
    emit changed();
}

void SoftProfilesModel::select(int row)
{
    // An empty name from nameAt makes the call do nothing.
    const QString name = _locations.nameAt(row);
    if (name.isEmpty())
        return;
    _state.setSection(AppSection::home);
    _state.selectLocationNamed(name);
}

void SoftProfilesModel::selectAutomatically()
{
    _state.setSection(AppSection::home);
    _state.connectAutomatically();
}

void SoftProfilesModel::refreshAll()
{
    [](SoftProfilesModel* self, int page) -> QFuture<void> {
        bool ok = true;
        try {
            // Nothing stops overlapping calls here; each call reports its own outcome if its page
            // is still open.
            co_await awaitOn(self->_state.refreshSubscriptions(false), self);
        } catch (const AbandonedError&) {
            co_return;
        } catch (const std::exception&) {
            // An AbandonedError ends silently; any other std::exception leads to the failure
            // notice.
            ok = false;
        }
        if (page == self->_page)
            emit self->notice(QString::fromUtf8(ok ? listRefreshed : listRefreshFailed));
    }(this, _page);
}

void SoftProfilesModel::refreshSubscription(const QString& id)
{
    const auto& all = _state.subscriptions();
    const auto source = std::find_if(all.begin(), all.end(), [&](const auto& s) { return s.id == id.toStdString(); });
    // An unknown id, or a single-source refresh already running, returns with nothing changed.
    if (_busy || source == all.end())
        return;
    _busy = true;
    emit changed();
    // The source is copied into the coroutine, so the refresh keeps its own data even if the
    // state's list changes meanwhile.
    [](SoftProfilesModel* self, SubscriptionSource source, int page) -> QFuture<void> {
        bool ok = true;
        try {
            co_await awaitOn(self->_state.refreshSubscription(std::move(source)), self);
        } catch (const AbandonedError&) {
            co_return;
        } catch (const std::exception&) {
            ok = false;
        }
        // A page opened since keeps its own flag and hears nothing of this.
        if (page != self->_page)
            co_return;
        self->_busy = false;
        emit self->changed();
        emit self->notice(QString::fromUtf8(ok ? sourceRefreshed : sourceRefreshFailed));
    }(this, *source, _page);
}

void SoftProfilesModel::removeSubscription(const QString& id)
{
    _state.removeSubscriptionById(id);
}

} // namespace keln
