#pragma once
// Values under HKEY_CURRENT_USER, written through the registry API so that no
// outside program is involved.
#include <filesystem>
#include <string>

namespace keln::user_registry {

// Creates the key as needed; an empty name sets the key's default value.
bool setText(const std::wstring& key, const std::wstring& name, const std::wstring& value);
bool removeValue(const std::wstring& key, const std::wstring& name);

// A program as the shell starts it from a registry command: in double quotes,
// with backslashes (a path from Qt arrives with forward slashes).
std::wstring quotedProgram(const std::filesystem::path& program);

} // namespace keln::user_registry
