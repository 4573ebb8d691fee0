#pragma once
// Servers send absent fields as null as often as they leave them out; both
// read as "not there".
namespace keln {

template <typename Json>
const Json* presentMember(const Json& object, const char* key)
{
    const auto found = object.find(key);
    return found == object.end() || found->is_null() ? nullptr : &*found;
}

} // namespace keln
