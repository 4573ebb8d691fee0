#pragma once
#include <QDateTime>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace keln {

// One subscription as "subscriptions.json" keeps it. `id`, `name`, `url`
// and `isKeln` are fixed at creation; a successful refresh replaces
// `profileIds` and `updatedAt`.
struct SubscriptionSource {
    std::string id;
    std::string name;
    std::string url;
    // Names of the profiles the last refresh stored, in list order.
    std::vector<std::string> profileIds;
    // Local time of the last successful refresh.
    std::optional<QDateTime> updatedAt;
    bool isKeln = false;

    nlohmann::ordered_json toJson() const;
    // Throws FormatException "Invalid subscription record" for a record of
    // the wrong shape, ConfigParseException for an address that fails the
    // subscription address check.
    static SubscriptionSource fromJson(const nlohmann::json& object);

    friend bool operator==(const SubscriptionSource&, const SubscriptionSource&) = default;
};

} // namespace keln
