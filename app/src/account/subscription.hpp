#pragma once
// The account's subscription as the status reply reports it, and the labels
// the account panel shows for it.
#include <nlohmann/json.hpp>

#include <QDateTime>

#include <optional>
#include <string>
#include <vector>

namespace keln {

struct Subscription {
    bool active = false;
    bool lifetime = false;
    int deviceLimit = 2;
    int daysLeft = 0;
    bool expiringSoon = false;
    std::optional<QDateTime> paidUntil;
    double balanceUsd = 0;
    double pricePerMonth = 4;
    std::vector<int> monthOptions = {1};
    std::vector<std::string> features;

    // Numbers are truncated and saturate; throws FormatException when a
    // member has a type that cannot be read.
    static Subscription fromJson(const nlohmann::ordered_json& json);
    std::string statusLabel() const;
    std::string untilLabel() const;

    bool operator==(const Subscription&) const = default;
};

} // namespace keln
