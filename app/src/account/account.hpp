#pragma once
// The signed-in account as the server reports it.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace keln {

struct Account {
    std::string userId;
    std::optional<std::string> kelnId;
    std::optional<std::string> email;
    std::optional<std::string> name;

    // Throws FormatException when "kelnId", "email" or the name holds
    // anything but a string or null, or `json` is not an object.
    static Account fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const;
    // The account's title: name, e-mail, KELN ID or user id, first present.
    std::string displayName() const;

    bool operator==(const Account&) const = default;
};

} // namespace keln
