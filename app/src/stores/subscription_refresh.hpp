#pragma once
#include "profiles/profile_import_result.hpp"
#include "stores/subscription_source.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace keln {

struct SubscriptionRefreshResult {
    // The record with the new `profileIds` and `updatedAt`; the caller saves
    // the list.
    SubscriptionSource source;
    // The stored profiles, under their file names, and the skipped count.
    ProfileImportResult stored;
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
    static SubscriptionRefreshResult apply(const SubscriptionSource& source, std::string_view body);

    // The catalogue's own id of a profile: its link's "keln-id" when it is
    // 1 to 64 of a-z, 0-9 and "-". Only catalogue profiles have one.
    static std::optional<std::string> catalogueId(const TunnelProfile& profile, bool isKeln);
};

} // namespace keln
