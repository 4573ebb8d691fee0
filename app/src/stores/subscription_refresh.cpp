/*
 * Applies a fetched subscription body to the profile store. The body is decoded and, for a
 * catalogue, checked for skipped lines and repeated ids. Each decoded profile is paired with an
 * unclaimed owned profile, by catalogue id when it has one and by route key otherwise. Matches are
 * saved over their old name and file, others are saved as new, owned ones left unclaimed are
 * removed, and each change goes into a StoreJournal so a failure rolls the store back before the
 * exception is rethrown.
 */
#include "stores/subscription_refresh.hpp"

#include "catalogue/subscription_decoder.hpp"
#include "core/format_exception.hpp"
#include "profiles/config_parse_exception.hpp"
#include "profiles/link_url.hpp"
#include "stores/config_store.hpp"
#include "stores/subscription_store.hpp"

#include <QDateTime>

#include <algorithm>
#include <exception>
#include <set>
#include <unordered_set>

namespace keln {
namespace {

bool isCatalogueIdChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

// Swallows every exception so one failed step cannot stop the rest of a rollback.
template <typename Step>
void attempt(Step step) noexcept
{
    try {
        step();
    } catch (...) {
    }
}

// A stored profile of the subscription, with its route key worked out when
// first asked for.
struct Owned {
    const TunnelProfile* profile;
    std::optional<std::string> catalogueId;
    // Three states: not yet worked out, worked out with no key because routeKey threw, or a key.
    std::optional<std::optional<std::string>> routeKey;
    bool claimed = false;

    const std::optional<std::string>& key()
    {
        if (!routeKey) {
            try {
                routeKey = SubscriptionStore::routeKey(*profile);
            } catch (const ConfigParseException&) {
                // A profile without a key never matches, since a decoded profile's key is always
                // set.
                routeKey = std::optional<std::string>();
            }
        }
        return *routeKey;
    }
};

void checkCatalogue(const ProfileImportResult& decoded)
{
    // A skipped line means the catalogue arrived incomplete, and applying it would delete profiles
    // that are only missing from the decode.
    if (decoded.skipped > 0)
        throw FormatException("Incomplete KELN catalogue");
    std::set<std::string> ids;
    for (const auto& profile : decoded.profiles) {
        const auto id = SubscriptionRefresh::catalogueId(profile, true);
        // Profiles without a valid id are left out of the duplicate check.
        if (id && !ids.insert(*id).second)
            throw FormatException("Duplicate KELN profile ID");
    }
}

} // namespace

void StoreJournal::undo() const noexcept
{
    // Newly created files go first, then every replaced or removed profile is saved back with
    // overwrite.
    for (const auto& profile : _created)
        attempt([&] { ConfigStore::remove(profile); });
    for (const auto& profile : _previous)
        attempt([&] { ConfigStore::save(profile, true); });
}

std::optional<std::string> SubscriptionRefresh::catalogueId(const TunnelProfile& profile, bool isKeln)
{
    if (!isKeln)
        return std::nullopt;
    const auto url = LinkUrl::parse(profile.source());
    const auto parameters = url ? url->queryParameters() : std::nullopt;
    if (!parameters)
        return std::nullopt;
    const auto id = parameters->find("keln-id");
    if (id == parameters->end() || id->second.empty() || id->second.size() > 64
        || !std::all_of(id->second.begin(), id->second.end(), isCatalogueIdChar))
        return std::nullopt;
    return id->second;
}

SubscriptionRefreshResult SubscriptionRefresh::apply(const SubscriptionSource& source, std::string_view body)
{
    const ProfileImportResult decoded = SubscriptionDecoder::decode(body);
    if (source.isKeln)
        checkCatalogue(decoded);

    const std::vector<TunnelProfile> stored = ConfigStore::load();
    const std::unordered_set<std::string> ownedNames(source.profileIds.begin(), source.profileIds.end());
    std::vector<Owned> owned;
    for (const auto& profile : stored)
        if (ownedNames.count(profile.name()) > 0)
            owned.push_back({&profile, catalogueId(profile, source.isKeln), std::nullopt});

    // The record is copied, stored starts with no profiles and the decoder's skipped count, and
    // the journal starts empty.
    SubscriptionRefreshResult result{source, {{}, decoded.skipped}, {}};
    StoreJournal& journal = result.journal;
    try {
        for (const auto& profile : decoded.profiles) {
            const auto id = catalogueId(profile, source.isKeln);
            std::optional<std::string> key;
            if (!id)
                key = SubscriptionStore::routeKey(profile);
            // Claiming makes two identical decoded profiles take two different owned ones: the
            // first takes the first match, the second the next or a new file.
            const auto match = std::find_if(owned.begin(), owned.end(), [&](Owned& candidate) {
                if (candidate.claimed)
                    return false;
                return id ? candidate.catalogueId == id : candidate.key() == key;
            });
            // Example: for a plain subscription "Work", a new profile "Tokyo" becomes "Work ·
            // Tokyo"; a catalogue keeps "Tokyo"; a match keeps its old name.
            const std::string name = match != owned.end() ? match->profile->name()
                : source.isKeln                             ? profile.name()
                                                            : source.name + " · " + profile.name();
            // Parsed again from its link so the stored profile carries the chosen name.
            const TunnelProfile renamed = TunnelProfile::parse(profile.source(), name);
            if (match != owned.end()) {
                match->claimed = true;
                // Recorded before the save, so a throwing save is still put back by undo.
                journal.replaced(*match->profile);
                const TunnelProfile& previous = *match->profile;
                const TunnelProfile inPlace = previous.fileName() ? renamed.storedIn(*previous.fileName()) : renamed;
                result.stored.profiles.push_back(ConfigStore::save(inPlace, true));
            } else {
                result.stored.profiles.push_back(ConfigStore::save(renamed, false));
                // Recorded only after the save succeeded, so undo removes only files that exist.
                journal.created(result.stored.profiles.back());
            }
        }
        for (const auto& candidate : owned) {
            if (candidate.claimed)
                continue;
            ConfigStore::remove(*candidate.profile);
            journal.removed(*candidate.profile);
        }
    } catch (...) {
        journal.undo();
        throw;
    }

    // Rebuilt from what was stored, in list order.
    result.source.profileIds.clear();
    for (const auto& profile : result.stored.profiles)
        result.source.profileIds.push_back(profile.name());
    result.source.updatedAt = QDateTime::currentDateTime();
    return result;
}

} // namespace keln
