/*
 * Converts the signed-in account between the server's JSON and the struct, and picks a title for
 * it. fromJson reads each field through presentMember and uses "id" and "firstName" as fallbacks
 * when "userId" and "name" are absent. toJson writes all four keys back in a fixed order, which
 * ordered_json keeps, and writes null for empty optionals.
 */
#include "account/account.hpp"

#include "core/format_exception.hpp"
#include "core/json_member.hpp"

#include <keln/text.hpp>

namespace keln {
namespace {

using Json = nlohmann::ordered_json;

// An absent member becomes nullopt. A present member that is not a string throws FormatException
// instead of being dropped.
std::optional<std::string> optionalText(const Json* value)
{
    if (value == nullptr)
        return std::nullopt;
    if (!value->is_string())
        throw FormatException("account field is not a string");
    return value->get<std::string>();
}


// An empty optional becomes JSON null, so toJson always writes every key.
Json nullable(const std::optional<std::string>& value)
{
    return value ? Json(*value) : Json(nullptr);
}

} // namespace

Account Account::fromJson(const Json& json)
{
    if (!json.is_object())
        throw FormatException("account is not an object");
    Account account;
    const Json* userId = presentMember(json, "userId");
    // "userId" wins when both it and "id" are present. With neither, userId stays an empty string.
    const Json* id = userId != nullptr ? userId : presentMember(json, "id");
    account.userId = id != nullptr ? jsonTextForm(*id) : std::string();
    account.kelnId = optionalText(presentMember(json, "kelnId"));
    account.email = optionalText(presentMember(json, "email"));
    const Json* name = presentMember(json, "name");
    // "firstName" is read only when "name" is absent. A present "name" that is not a string
    // therefore throws instead of falling back.
    account.name = optionalText(name != nullptr ? name : presentMember(json, "firstName"));
    return account;
}

Json Account::toJson() const
{
    Json json;
    json["userId"] = userId;
    json["kelnId"] = nullable(kelnId);
    json["email"] = nullable(email);
    json["name"] = nullable(name);
    return json;
}

std::string Account::displayName() const
{
    // Name and e-mail are trimmed, and a blank one is skipped. A name of only spaces falls through
    // to the e-mail, and an e-mail with spaces around it comes back trimmed.
    for (const auto& candidate : {name, email}) {
        if (candidate) {
            const auto trimmed = text::trim(*candidate);
            if (!trimmed.empty())
                return std::string(trimmed);
        }
    }
    // When kelnId is present it is returned untrimmed, even if it is empty. userId is used only
    // when kelnId is absent.
    return kelnId ? *kelnId : userId;
}

} // namespace keln
