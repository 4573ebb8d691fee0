/*
 * Keeps the proxy setting in a small JSON object on disk. Every getter and setter reads the file
 * again, so changes by another writer show at once. ordered_json keeps the key order when
 * setEnabled rewrites the file.
 */
#include "file_proxy_settings.hpp"

#include "atomic_file.hpp"

#include <nlohmann/json.hpp>

namespace keln {
namespace {

// Anything larger is treated like a missing file.
constexpr std::size_t maxFileBytes = 64 * 1024;

std::optional<nlohmann::ordered_json> load(const std::filesystem::path& file)
{
    const auto text = AtomicFile::read(file, maxFileBytes);
    if (!text)
        return std::nullopt;
    // The parse does not throw. Malformed text or a non-object gives none.
    auto json = nlohmann::ordered_json::parse(*text, nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return std::nullopt;
    return json;
}

} // namespace

FileProxySettings::FileProxySettings(std::filesystem::path file)
    : _file(std::move(file))
{
}

std::optional<bool> FileProxySettings::enabled()
{
    const auto json = load(_file);
    // A missing key or a value of the wrong type reads as unknown rather than false.
    if (!json || !json->contains("enabled") || !(*json)["enabled"].is_boolean())
        return std::nullopt;
    return (*json)["enabled"].get<bool>();
}

std::optional<std::string> FileProxySettings::server()
{
    const auto json = load(_file);
    if (!json || !json->contains("server") || !(*json)["server"].is_string())
        return std::nullopt;
    return (*json)["server"].get<std::string>();
}

bool FileProxySettings::setEnabled(bool on)
{
    // setEnabled never creates the file: without a valid one it returns false. Other keys survive
    // the rewrite.
    auto json = load(_file);
    if (!json)
        return false;
    (*json)["enabled"] = on;
    return AtomicFile::write(_file, json->dump(2) + "\n");
}

bool FileProxySettings::write(const std::filesystem::path& file, bool enabled, const std::string& server)
{
    nlohmann::ordered_json json;
    json["enabled"] = enabled;
    json["server"] = server;
    // Indented by two spaces, with a final newline, in the same form setEnabled writes.
    return AtomicFile::write(file, json.dump(2) + "\n");
}

} // namespace keln
