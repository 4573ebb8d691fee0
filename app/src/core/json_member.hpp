#pragma once
// Servers send absent fields as null as often as they leave them out; both
// read as "not there".
#include <optional>
#include <string>

namespace keln {

template <typename Json>
const Json* presentMember(const Json& object, const char* key)
{
    const auto found = object.find(key);
    return found == object.end() || found->is_null() ? nullptr : &*found;
}

// What a server value says as text: a string itself, anything else as JSON
// writes it (ids and names may come as numbers).
template <typename Json>
std::string jsonTextForm(const Json& value)
{
    return value.is_string() ? value.template get<std::string>() : value.dump();
}

// A member that is a string, when it is one.
template <typename Json>
std::optional<std::string> textMember(const Json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    return found->template get<std::string>();
}

} // namespace keln
