// The subscription operations of the application state: every change of the
// source list and of the profile files goes through `_catalogChain`, one
// after another; fetching happens before, so a failed download changes
// nothing.
#include "state/app_state.hpp"

#include "core/background_task.hpp"
#include "core/file_system_error.hpp"
#include "core/format_exception.hpp"
#include "core/future_coroutine.hpp"
#include "core/qstring_view.hpp"
#include "core/russian_plural.hpp"
#include "profiles/config_parse_exception.hpp"
#include "state/app_state_messages.hpp"
#include "stores/config_store.hpp"
#include "stores/subscription_store.hpp"

#include <keln/text.hpp>

#include <algorithm>

namespace keln {
namespace {

// A catalogue source's id is this prefix followed by the account id (see _setKelnAccount).
// isCatalogue tests for the prefix.
constexpr std::string_view catalogueIdPrefix = "keln-account-";
// The name given only to a newly created catalogue source. The same account under a new address
// keeps its existing record and name.
constexpr const char* catalogueName = "KELN VPN";

// Turns a typed future into QFuture<void> so the QML forms can hand it to _reportOutcome. The
// result is dropped, but an exception from the awaited future still propagates out of this
// coroutine.
template <typename T>
QFuture<void> discardResult(QFuture<T> future, QObject* owner)
{
    co_await awaitOn(future, owner);
}

// The text already fetched, handed to the store as its fetcher.
SubscriptionStore::Fetcher bodyOf(std::string body)
{
    // The lambda ignores the URL it is given and returns the captured body as a ready future.
    // SubscriptionStore::refresh therefore does not fetch again, and what it writes is exactly the
    // text that was already fetched and decoded.
    return [body = std::move(body)](const std::string&) { return readyFuture(body); };
}

// Both conditions are needed: the KELN flag and an id that starts with the prefix (rfind at
// position 0 is a starts-with test). A KELN-flagged source with any other id is never treated as
// the account catalogue, so signing out does not remove it.
bool isCatalogue(const SubscriptionSource& source)
{
    return source.isKeln && source.id.rfind(catalogueIdPrefix, 0) == 0;
}

} // namespace

// A linear search by id that returns nullptr when the id is absent. The pointer points into
// _subscriptions and stays valid only until that vector is reassigned or erased from.
const SubscriptionSource* AppState::_sourceWithId(const std::string& id) const
{
    for (const auto& source : _subscriptions)
        if (source.id == id)
            return &source;
    return nullptr;
}

// Refreshes of one id are shared: a second call while the first is running gets the same future.
// Work that has already finished is returned without being registered. Otherwise the map entry
// makes refreshingSubscriptions() true and `changed` announces it.
QFuture<ProfileImportResult> AppState::refreshSubscription(SubscriptionSource source)
{
    if (auto running = _refreshing.find(source.id); running != _refreshing.end())
        return running->second;
    const std::string id = source.id;
    auto work = _refreshSubscription(std::move(source));
    if (work.isFinished())
        return work;
    _refreshing.emplace(id, work);
    _notify();
    // id and work are passed as arguments, not captured, because a coroutine copies its parameters
    // into its frame. The immediately invoked lambda object is gone after the first suspension.
    return [](AppState* self, std::string id, QFuture<ProfileImportResult> work) -> QFuture<ProfileImportResult> {
        std::optional<ProfileImportResult> result;
        std::exception_ptr failure;
        try {
            result = co_await awaitOn(work, self);
        } catch (...) {
            failure = std::current_exception();
        }
        // The entry is erased and `changed` announced on success and failure alike, before any
        // rethrow, so a failed source can be refreshed again.
        self->_refreshing.erase(id);
        self->_notify();
        if (failure)
            std::rethrow_exception(failure);
        co_return std::move(*result);
    }(this, id, work);
}

QFuture<ProfileImportResult> AppState::_refreshSubscription(SubscriptionSource source)
{
    // Fetched and decoded first: an unreachable or malformed list fails
    // before anything is written.
    std::string body = co_await awaitOn(SubscriptionStore::fetch(source.url), this);
    // The decoded result is thrown away. This step only makes a malformed list fail before the
    // catalogue chain is entered.
    co_await awaitOn(SubscriptionStore::decodeInBackground(body), this);
    // Queued behind any earlier catalogue operation. Everything checked inside may have changed
    // while the fetch was running.
    auto written = _catalogChain.run<ProfileImportResult>([this, source, body]() {
        return [](AppState* self, SubscriptionSource source, std::string body) -> QFuture<ProfileImportResult> {
            // removeSubscription marks the id at once, so a refresh that was fetching while the
            // source was removed ends here with a message instead of writing its profiles back.
            if (self->_disposed || self->_removedSources.count(source.id) != 0)
                throw ConfigParseException(sourceRemoved);
            const auto* listed = self->_sourceWithId(source.id);
            // A body fetched from an address the listed record no longer has must not overwrite
            // the profiles of the new address.
            if (listed != nullptr && listed->url != source.url)
                throw ConfigParseException(sourceChanged);
            // The listed record knows the profiles of the latest refresh.
            auto refreshing
                = SubscriptionStore::refresh(listed != nullptr ? *listed : source, bodyOf(std::move(body)));
            const auto refreshed = co_await awaitOn(refreshing, self);
            co_await awaitOn(self->_storeRefreshed(refreshed), self);
            co_return refreshed.stored;
        }(this, source, body);
    });
    co_return co_await awaitOn(written, this);
}

// The record's save belongs to the refresh: when it fails, the profile files
// are put back and the list in memory stays as it was, so the files, the
// record on disk and the screens keep agreeing.
QFuture<void> AppState::_storeRefreshed(SubscriptionRefreshResult refreshed)
{
    // Works on a copy, so _subscriptions changes only after the save succeeds. An id already
    // listed is replaced in place; a new one is appended.
    std::vector<SubscriptionSource> list = _subscriptions;
    auto listed = std::find_if(list.begin(), list.end(),
                               [&](const auto& each) { return each.id == refreshed.source.id; });
    if (listed != list.end())
        *listed = refreshed.source;
    else
        list.push_back(refreshed.source);
    std::exception_ptr failure;
    try {
        co_await awaitOn(SubscriptionStore::save(list), this);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The journal is copied into the background task so that the profile file changes of this
        // refresh can be reversed off the UI thread. The save's own exception is then rethrown.
        auto undo = runInBackground([journal = refreshed.journal] { journal.undo(); });
        co_await awaitOn(undo, this);
        std::rethrow_exception(failure);
    }
    _subscriptions = std::move(list);
    co_await awaitOn(_afterProfilesChanged(), this);
}

QFuture<void> AppState::_afterProfilesChanged()
{
    // The engine reloads the profile files before the locations are rebuilt from them. Latency
    // measurement is started but not awaited.
    co_await awaitOn(_engine->reloadProfiles(), this);
    _rebuildLocations();
    _notify();
    // Only a running window measures; the command line just stores.
    if (_initialized)
        measureLatency();
}

QFuture<int> AppState::refreshSubscriptions(bool automatic) { return _refreshSubscriptions(automatic); }

QFuture<int> AppState::_refreshSubscriptions(bool automatic)
{
    // An automatic run returns 0 and does nothing while the window is in the background or
    // automatic refresh is off. Any run returns 0 once disposed.
    if (_disposed || (automatic && (!_foreground || !_autoRefreshSubscriptions)))
        co_return 0;
    const QDateTime now = QDateTime::currentDateTime();
    // A copy, because each refresh replaces _subscriptions while this loop is suspended.
    const auto sources = _subscriptions;
    int total = 0;
    int failures = 0;
    for (const auto& source : sources) {
        if (_disposed)
            break;
        if (automatic) {
            // Automatic runs only. With the default of 1800 seconds, a source refreshed 1200
            // seconds ago is skipped and one refreshed 2400 seconds ago is fetched. A source never
            // refreshed is always fetched.
            if (source.updatedAt && source.updatedAt->secsTo(now) < _parts.timing.subscriptionFreshness.count())
                continue;
            // A source that failed recently is skipped until its mark passes. Manual runs ignore
            // both this check and the freshness check.
            if (auto mark = _retryAfter.find(source.id); mark != _retryAfter.end() && mark->second > now)
                continue;
        }
        bool failed = false;
        // Only these three exception types count as a failed source. Any other exception leaves
        // the loop without updating _subscriptionError.
        try {
            const auto result = co_await awaitOn(refreshSubscription(source), this);
            total += int(result.profiles.size());
            _retryAfter.erase(source.id);
        } catch (const ConfigParseException&) {
            failed = true;
        } catch (const FormatException&) {
            failed = true;
        } catch (const FileSystemError&) {
            failed = true;
        }
        if (failed) {
            // The current time is read again here, because the refresh may have taken a while
            // since `now`. With the default of 120 seconds, automatic runs skip this source for
            // two minutes.
            _retryAfter[source.id] = QDateTime::currentDateTime().addSecs(_parts.timing.retryAfter.count());
            ++failures;
        }
    }
    // russianCount picks one of the three noun forms to match the number. When every source
    // succeeds, the old error is cleared.
    if (failures > 0)
        _subscriptionError = toQString(refreshFailuresPrefix)
                           + QString::fromStdString(
                               russianCount(failures, subscriptionOne, subscriptionFew, subscriptionMany))
                           + toQString(refreshFailuresSuffix);
    else
        _subscriptionError.reset();
    _notify();
    // A manual run reports a failure by throwing, after the error text has been set and announced.
    // An automatic run just returns the count.
    if (!automatic && failures > 0)
        throw ConfigParseException(manualRefreshFailed);
    co_return total;
}

// The returned future is dropped. The run announces its own outcome through _subscriptionError and
// `changed`.
void AppState::_startAutomaticRefresh() { refreshSubscriptions(true); }

void AppState::setSubscriptionAutoRefresh(bool value)
{
    _autoRefreshSubscriptions = value;
    // Without a settings store (before loading) the value is kept only in memory. Turning the
    // option on starts a run at once, which still does nothing in the background.
    if (_settings) {
        _settings->set(settings_keys::autoRefreshSubscriptions, value);
        _saveSettings();
    }
    _notify();
    if (value)
        _startAutomaticRefresh();
}

void AppState::setForeground(bool value)
{
    const bool changedValue = value != _foreground;
    _foreground = value;
    if (changedValue)
        _notify();
    // `changed` is announced only on a real change, but every call with true after initialization
    // starts a run. The freshness and retry checks keep repeated calls from fetching again.
    if (value && _initialized && _autoRefreshSubscriptions)
        _startAutomaticRefresh();
}

QFuture<void> AppState::removeSubscription(SubscriptionSource source)
{
    // At once: a refresh already under way must not bring it back.
    _removedSources.insert(source.id);
    return _catalogChain.run<void>([this, source] { return _removeSubscription(source); });
}

QFuture<void> AppState::_removeSubscription(SubscriptionSource source)
{
    const auto* listed = _sourceWithId(source.id);
    // The listed record's profile ids are preferred, because a refresh may have changed them since
    // the caller's copy was taken.
    const std::vector<std::string> ids = listed != nullptr ? listed->profileIds : source.profileIds;
    const auto owned = [&](const std::string& name) { return std::find(ids.begin(), ids.end(), name) != ids.end(); };
    // The tunnel is brought down first when its profile belongs to this source, before its file is
    // removed.
    if (_engine->activeProfile() && owned(_engine->activeProfile()->name()))
        co_await awaitOn(disconnect(), this);
    // Iterates over a copy, since removeProfile changes the engine's list.
    const auto profiles = _engine->profiles();
    for (const auto& profile : profiles)
        if (owned(profile.name()))
            co_await awaitOn(_engine->removeProfile(profile), this);
    std::erase_if(_subscriptions, [&](const auto& each) { return each.id == source.id; });
    co_await awaitOn(SubscriptionStore::save(_subscriptions), this);
    _rebuildLocations();
    _notify();
}

QFuture<ProfileImportResult> AppState::importHubText(QString text, QString name)
{
    return _importHubText(std::move(text), std::move(name));
}

QFuture<ProfileImportResult> AppState::_importHubText(QString pasted, QString name)
{
    const std::string whole = pasted.toStdString();
    const std::string trimmed(text::trim(whole));
    if (trimmed.rfind("https://", 0) == 0) {
        SubscriptionSource source = SubscriptionStore::source(trimmed, name.toStdString());
        _removedSources.erase(source.id);
        if (const auto* listed = _sourceWithId(source.id))
            source = *listed;
        co_return co_await awaitOn(refreshSubscription(std::move(source)), this);
    }

    // A WireGuard file is one profile; its parser's sentence reaches the user.
    ProfileImportResult decoded;
    // A WireGuard file becomes one profile, and a parse exception goes straight to the caller.
    // Anything else is decoded as a list of links.
    if (WireguardConfig::looksLikeFile(trimmed))
        decoded.profiles.push_back(TunnelProfile::parse(trimmed));
    else
        decoded = co_await awaitOn(SubscriptionStore::decodeInBackground(whole), this);
    const std::string wantedName(text::trim(name.toStdString()));
    auto written = _catalogChain.run<ProfileImportResult>([this, decoded, wantedName] {
        return [](AppState* self, ProfileImportResult decoded, std::string wantedName) -> QFuture<ProfileImportResult> {
            // The name is used only for exactly one profile and only when it is non-empty after
            // trimming. Two profiles pasted with the name "Home" keep their own names.
            const bool rename = decoded.profiles.size() == 1 && !wantedName.empty();
            ProfileImportResult saved;
            saved.skipped = decoded.skipped;
            // Profile files are written off the UI thread. `saved` holds what ConfigStore::save
            // returned, not the decoded input.
            auto storing = runInBackground([profiles = decoded.profiles, rename, wantedName] {
                std::vector<TunnelProfile> stored;
                for (const auto& profile : profiles)
                    stored.push_back(ConfigStore::save(rename ? profile.withName(wantedName) : profile));
                return stored;
            });
            saved.profiles = co_await awaitOn(storing, self);
            co_await awaitOn(self->_afterProfilesChanged(), self);
            co_return saved;
        }(this, decoded, wantedName);
    });
    co_return co_await awaitOn(written, this);
}

QFuture<void> AppState::setKelnAccount(std::optional<QString> catalogueUrl, std::optional<QString> accountId)
{
    return _setKelnAccount(std::move(catalogueUrl), std::move(accountId));
}

QFuture<void> AppState::_setKelnAccount(std::optional<QString> catalogueUrl, std::optional<QString> accountId)
{
    std::vector<SubscriptionSource> existing;
    std::copy_if(_subscriptions.begin(), _subscriptions.end(), std::back_inserter(existing), isCatalogue);

    // A missing address or a missing account id means signing out: every catalogue source is
    // removed.
    if (!catalogueUrl || !accountId) {
        for (const auto& source : existing)
            co_await awaitOn(removeSubscription(source), this);
        co_return;
    }

    const std::string id = std::string(catalogueIdPrefix) + accountId->toStdString();
    const std::string url = catalogueUrl->toStdString();
    const auto same = std::find_if(existing.begin(), existing.end(), [&](const auto& each) { return each.id == id; });
    // Signing in again with the same account and address refetches only a stale catalogue. With
    // the defaults, a catalogue refreshed ten minutes ago is left alone.
    if (same != existing.end() && same->url == url) {
        const bool fresh = same->updatedAt
                        && same->updatedAt->secsTo(QDateTime::currentDateTime())
                               < _parts.timing.subscriptionFreshness.count();
        if (!fresh)
            co_await awaitOn(refreshSubscription(*same), this);
        co_return;
    }

    // A new account or a new address: the catalogue is fetched and checked
    // whole before anything of the old one goes.
    std::string body = co_await awaitOn(SubscriptionStore::fetch(url), this);
    const ProfileImportResult decoded = co_await awaitOn(SubscriptionStore::decodeInBackground(body), this);
    // A single skipped entry rejects the whole catalogue before anything is written, so the old
    // catalogue stays in place.
    if (decoded.skipped > 0)
        throw FormatException("Incomplete KELN catalogue");

    SubscriptionSource source;
    if (same != existing.end()) {
        // The same account under a new address keeps its record and files,
        // so a tunnel on one of its profiles stays up.
        source = *same;
        source.url = url;
    } else {
        source.id = id;
        source.name = catalogueName;
        source.url = url;
        source.isKeln = true;
    }
    // Clears a removal mark left by an earlier sign-out, so the refresh inside the chain is not
    // rejected.
    _removedSources.erase(id);
    auto written = _catalogChain.run<void>([this, source, body]() {
        return [](AppState* self, SubscriptionSource source, std::string body) -> QFuture<void> {
            auto refreshing = SubscriptionStore::refresh(source, bodyOf(std::move(body)));
            const auto refreshed = co_await awaitOn(refreshing, self);
            co_await awaitOn(self->_storeRefreshed(refreshed), self);
        }(this, source, body);
    });
    co_await awaitOn(written, this);

    // Old catalogues are removed only after the new one is stored. Switching from account A to
    // account B stores B first, then removes A, and disconnects if the tunnel was on one of A's
    // profiles.
    for (const auto& old : existing)
        if (old.id != id)
            co_await awaitOn(removeSubscription(old), this);
}

void AppState::refreshSubscriptionById(const QString& id)
{
    // An unknown id does nothing. Otherwise the outcome reaches QML through _reportOutcome.
    if (const auto* source = _sourceWithId(id.toStdString()))
        _reportOutcome(QStringLiteral("refreshSubscription"), discardResult(refreshSubscription(*source), this));
}

void AppState::refreshAllSubscriptions()
{
    // This is a manual run: freshness and retry marks are ignored, and any failed source ends in
    // an error.
    _reportOutcome(QStringLiteral("refreshSubscriptions"), discardResult(refreshSubscriptions(false), this));
}

void AppState::removeSubscriptionById(const QString& id)
{
    if (const auto* source = _sourceWithId(id.toStdString()))
        _reportOutcome(QStringLiteral("removeSubscription"), removeSubscription(*source));
}

void AppState::importText(const QString& pasted, const QString& name)
{
    _reportOutcome(QStringLiteral("importHubText"), discardResult(importHubText(pasted, name), this));
}

} // namespace keln
