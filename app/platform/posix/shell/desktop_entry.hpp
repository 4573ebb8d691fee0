#pragma once
// Desktop entry files of the freedesktop.org menu and autostart folders.
#include <filesystem>
#include <optional>
#include <string>

namespace keln::desktop_entry {

// $variable when it names an absolute folder, else $HOME + fallback; nothing
// without either.
std::optional<std::filesystem::path> userFolder(const char* variable, const char* homeFallback);

// The program as the first word of an Exec line: quoted, with the characters
// the format reserves escaped, "%" doubled.
std::string execProgram(const std::filesystem::path& program);

// Replaces the file in one step (sibling temporary file, then rename); false
// on any failure, leaving the old file.
bool write(const std::filesystem::path& file, const std::string& content);

} // namespace keln::desktop_entry
