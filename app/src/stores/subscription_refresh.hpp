#pragma once
#include "profiles/profile_import_result.hpp"
#include "stores/subscription_source.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace keln {

// What a refresh changed in the profile store, so that a failure, while
// storing or in saving the subscription's record afterwards, puts it back.
class StoreJournal {
public:
    void created(const TunnelProfile& profile) { _created.push_back(profile); }
    void replaced(const TunnelProfile& previous) { _previous.push_back(previous); }
    void removed(const TunnelProfile& previous) { _previous.push_back(previous); }

    // Best effort, since the original failure is what the caller reports.
    // Blocking file I/O.
    void undo() const noexcept;

private:
    std::vector<TunnelProfile> _created;
    std::vector<TunnelProfile> _previous;
};

struct SubscriptionRefreshResult {
    // The record with the new `profileIds` and `updatedAt`; the caller saves
    // the list and, when that fails, undoes `journal`.
    SubscriptionSource source;
    // The stored profiles, under their file names, and the skipped count.
    ProfileImportResult stored;
    StoreJournal journal;
};

// Writes a subscription's current list into the configuration store: a
// profile the subscription already owns keeps its file (matched by catalogue
// id or route key, so a provider renaming it changes nothing the user sees),
// new ones get files, vanished ones lose theirs. Blocking file I/O and CPU
// work: runs on a worker thread.
class SubscriptionRefresh {
public:
    // Throws ConfigParseException for a body without profiles,
    // FormatException for a catalogue with skipped lines or a repeated id,
    // FileSystemError when the store cannot be written. A failure leaves the
    // stored profiles as they were: files written so far are taken back.
    // Profiles keep the files they were loaded from.
    static SubscriptionRefreshResult apply(const SubscriptionSource& source, std::string_view body);

    // The catalogue's own id of a profile: its link's "keln-id" when it is
    // 1 to 64 of a-z, 0-9 and "-". Only catalogue profiles have one.
    static std::optional<std::string> catalogueId(const TunnelProfile& profile, bool isKeln);
};

} // namespace keln
