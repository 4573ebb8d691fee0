#pragma once
#include "profiles/profile_import_result.hpp"
#include "stores/subscription_refresh.hpp"
#include "stores/subscription_source.hpp"

#include <QFuture>
#include <QUrl>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace keln {

// Subscriptions: HTTPS addresses at a provider that return a list of
// vless:// links, plain or Base64; their records live in
// "subscriptions.json".
//
// Threads: `fetch` runs its network I/O asynchronously on the calling
// thread's event loop, which must be running. `decode` and `routeKey` are
// CPU work that the event loop reaches only through `decodeInBackground` and
// `refresh`, which run it on the thread pool.
class SubscriptionStore {
public:
    static constexpr const char* fileName = "subscriptions.json";

    // Throws ConfigParseException unless the text is an https address with a
    // host and no user-info part.
    static QUrl checkedUrl(std::string_view text);

    // A new user subscription: id from the normalised address, the trimmed
    // name or else the address's host. Throws like `checkedUrl`.
    static SubscriptionSource source(std::string_view url, std::string_view name);

    // The response text, or a ConfigParseException with the user's message.
    static QFuture<std::string> fetch(std::string_view url);

    // Throws ConfigParseException.
    static ProfileImportResult decode(std::string_view text);
    static QFuture<ProfileImportResult> decodeInBackground(std::string text);

    // SHA-256 (64 lower-case hex digits) of the profile's proxy outbound with
    // every object's members sorted: equal for links that differ only in
    // what never reaches the server. Throws ConfigParseException for a
    // profile that has no such outbound (WireGuard).
    static std::string routeKey(const TunnelProfile& profile);

    // Gives the list text for an address: `fetch`, or for the catalogue a
    // text already fetched.
    using Fetcher = std::function<QFuture<std::string>(const std::string& url)>;

    // Fetches with `fetcher` on the calling thread, then decodes and stores
    // the profiles on a worker (`SubscriptionRefresh::apply`). The caller
    // saves the returned record with the list.
    static QFuture<SubscriptionRefreshResult> refresh(const SubscriptionSource& source, const Fetcher& fetcher);

    // Never fails: a missing or damaged file, or one that is not a list,
    // gives nothing; records that do not read are skipped.
    static QFuture<std::vector<SubscriptionSource>> load();

    // Serialises the list now and queues the write behind the previous one
    // of the process; the future fails when this write fails.
    static QFuture<void> save(const std::vector<SubscriptionSource>& list);
};

} // namespace keln
