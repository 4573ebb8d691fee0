/*
 * Reads the status reply into a Subscription and formats its two labels. Missing members keep the
 * struct's defaults. A present number or list of the wrong type throws, while a wrong boolean or
 * date quietly becomes false or no date. The plan object is optional, and its month options
 * replace the default {1} only when the plan contains them.
 */
#include "account/subscription.hpp"

#include "account/account_messages.hpp"
#include "core/format_exception.hpp"
#include "core/json_member.hpp"
#include "core/json_number.hpp"
#include "core/russian_plural.hpp"

namespace keln {
namespace {

using Json = nlohmann::ordered_json;

// Only a present JSON true counts. False, a number, a string or an absent member all give false.
bool isTrue(const Json& object, const char* key)
{
    const Json* value = presentMember(object, key);
    return value != nullptr && value->is_boolean() && value->get<bool>();
}

const Json& number(const Json* value)
{
    if (!value->is_number())
        throw FormatException("subscription number is not a number");
    return *value;
}

// An absent member gives the fallback. A present number goes through saturatingInteger<int>, which
// the header describes as truncating and saturating.
int integer(const Json& object, const char* key, int fallback)
{
    const Json* value = presentMember(object, key);
    return value == nullptr ? fallback : saturatingInteger<int>(number(value));
}

double real(const Json& object, const char* key, double fallback)
{
    const Json* value = presentMember(object, key);
    return value == nullptr ? fallback : number(value).get<double>();
}

// A non-string value, or a string Qt cannot read as an ISO date with milliseconds, gives no date
// instead of an error.
std::optional<QDateTime> dateTime(const Json& object, const char* key)
{
    const Json* value = presentMember(object, key);
    if (value == nullptr || !value->is_string())
        return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(QString::fromStdString(value->get<std::string>()), Qt::ISODateWithMs);
    return parsed.isValid() ? std::optional(parsed) : std::nullopt;
}

const Json& list(const Json* value)
{
    if (!value->is_array())
        throw FormatException("subscription list is not a list");
    return *value;
}

} // namespace

Subscription Subscription::fromJson(const Json& json)
{
    if (!json.is_object())
        throw FormatException("subscription is not an object");
    Subscription s;
    s.active = isTrue(json, "active");
    s.lifetime = isTrue(json, "lifetime");
    s.deviceLimit = integer(json, "deviceLimit", 2);
    s.daysLeft = integer(json, "daysLeft", 0);
    s.expiringSoon = isTrue(json, "expiringSoon");
    s.paidUntil = dateTime(json, "paidUntil");
    s.balanceUsd = real(json, "balanceUsd", 0);
    const Json* plan = presentMember(json, "plan");
    if (plan == nullptr)
        return s;
    if (!plan->is_object())
        throw FormatException("plan is not an object");
    // The 4 applies only when a plan object exists. Without a plan, the struct's own default
    // stays.
    s.pricePerMonth = real(*plan, "pricePerMonth", 4);
    if (const Json* options = presentMember(*plan, "monthOptions")) {
        // Present options replace the default list, so an empty array leaves no month options at
        // all.
        s.monthOptions.clear();
        for (const auto& option : list(options))
            s.monthOptions.push_back(saturatingInteger<int>(number(&option)));
    }
    if (const Json* features = presentMember(*plan, "features")) {
        // Features that are not strings keep their JSON text, so 5 becomes "5" and an object
        // becomes its dumped form.
        for (const auto& feature : list(features))
            s.features.push_back(feature.is_string() ? feature.get<std::string>() : feature.dump());
    }
    return s;
}

std::string Subscription::statusLabel() const
{
    namespace m = account_messages;
    // Lifetime is checked first, so lifetime access is shown even when active is false.
    if (lifetime)
        return std::string(m::lifetimeAccess);
    if (!active)
        return std::string(m::inactive);
    // A daysLeft of 1, 0 or below all read as ending today. From 2 upward, activeFor is followed
    // by russianCount's number and word for days.
    if (daysLeft <= 1)
        return std::string(m::endsToday);
    return std::string(m::activeFor) + russianCount(daysLeft, "день", "дня", "дней");
}

std::string Subscription::untilLabel() const
{
    if (!paidUntil)
        return std::string(account_messages::noDate);
    // The date is converted to local time first, so the shown day can differ from the day in the
    // reply. Day and month are padded to two digits, so day 5 of month 3 shows as 05.03 before the
    // year.
    const QDate day = paidUntil->toLocalTime().date();
    return QStringLiteral("%1.%2.%3")
        .arg(day.day(), 2, 10, QLatin1Char('0'))
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.year())
        .toStdString();
}

} // namespace keln
