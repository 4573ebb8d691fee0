#pragma once
// Values under HKEY_CURRENT_USER, written through the registry API so that no
// outside program is involved.
#include <string>

namespace keln::user_registry {

// Creates the key as needed; an empty name sets the key's default value.
bool setText(const std::wstring& key, const std::wstring& name, const std::wstring& value);
bool removeValue(const std::wstring& key, const std::wstring& name);

} // namespace keln::user_registry
