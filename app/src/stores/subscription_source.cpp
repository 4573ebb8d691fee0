/*
 * Converts a subscription record to and from JSON. toJson writes the fields in a fixed order, with
 * updatedAt as ISO text with milliseconds or null. fromJson requires id, name, url and profileIds
 * with the right types, accepts updatedAt and isKeln as optional, refuses any wrong shape with
 * FormatException, and runs the address check on url again.
 */
#include "stores/subscription_source.hpp"

#include "core/format_exception.hpp"
#include "stores/subscription_address.hpp"

namespace keln {
namespace {

const char* const invalidRecord = "Invalid subscription record";

// A missing or non-string member throws; the result refers into the object and lives as long as it
// does.
const std::string& text(const nlohmann::json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        throw FormatException(invalidRecord);
    return it->get_ref<const std::string&>();
}

} // namespace

nlohmann::ordered_json SubscriptionSource::toJson() const
{
    nlohmann::ordered_json json;
    json["id"] = id;
    json["name"] = name;
    json["url"] = url;
    json["profileIds"] = profileIds;
    json["updatedAt"] = updatedAt ? nlohmann::ordered_json(updatedAt->toString(Qt::ISODateWithMs).toStdString())
                                  : nlohmann::ordered_json(nullptr);
    json["isKeln"] = isKeln;
    return json;
}

SubscriptionSource SubscriptionSource::fromJson(const nlohmann::json& object)
{
    if (!object.is_object())
        throw FormatException(invalidRecord);
    SubscriptionSource source;
    source.id = text(object, "id");
    // An empty id is refused; an empty name is allowed.
    if (source.id.empty())
        throw FormatException(invalidRecord);
    source.name = text(object, "name");
    source.url = text(object, "url");
    const auto ids = object.find("profileIds");
    if (ids == object.end() || !ids->is_array())
        throw FormatException(invalidRecord);
    for (const auto& item : *ids) {
        if (!item.is_string())
            throw FormatException(invalidRecord);
        source.profileIds.push_back(item.get<std::string>());
    }
    const auto updated = object.find("updatedAt");
    // updatedAt may be missing, null or a string; any other type refuses the record.
    if (updated != object.end() && !updated->is_null() && !updated->is_string())
        throw FormatException(invalidRecord);
    // Called for its throw only; the url stays as written in the file.
    SubscriptionAddress::checked(source.url);
    if (updated != object.end() && updated->is_string()) {
        const auto time = QDateTime::fromString(QString::fromStdString(updated->get<std::string>()), Qt::ISODateWithMs);
        // A string that does not parse as a time leaves updatedAt empty instead of refusing the
        // record.
        if (time.isValid())
            source.updatedAt = time;
    }
    const auto keln = object.find("isKeln");
    // Only a JSON true sets the flag; 1 or "true" gives false.
    source.isKeln = keln != object.end() && keln->is_boolean() && keln->get<bool>();
    return source;
}

} // namespace keln
