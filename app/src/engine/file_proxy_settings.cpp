/*
 * Keeps system-proxy state in a JSON file with "enabled" and "server" keys.
 * proxySettingsForThisProcess uses it instead of the system settings when KELN_PROXY_SETTINGS_FILE
 * names a file. Each read reloads the file, and each write replaces it through StoreFile with a
 * ".update" suffix.
 */
#include "engine/file_proxy_settings.hpp"

#include "core/file_system_error.hpp"
#include "core/store_file.hpp"

#include <nlohmann/json.hpp>

#include <cstdlib>

namespace keln {
namespace {

std::optional<nlohmann::ordered_json> load(const QString& file)
{
    const auto text = StoreFile::read(file);
    if (!text)
        return std::nullopt;
    // Unreadable, non-JSON or non-object files all read as absent rather than throwing.
    auto json = nlohmann::ordered_json::parse(text->begin(), text->end(), nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return std::nullopt;
    return json;
}

bool save(const QString& file, const nlohmann::ordered_json& json)
{
    try {
        StoreFile::replace(file, QByteArray::fromStdString(json.dump(2) + "\n"), QStringLiteral(".update"));
        return true;
    } catch (const FileSystemError&) {
        return false;
    }
}

} // namespace

FileProxySettings::FileProxySettings(QString file)
    : _file(std::move(file))
{
}

std::optional<bool> FileProxySettings::enabled()
{
    const auto json = load(_file);
    // A missing key or a wrong type, such as "enabled": "yes", yields nothing.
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
    auto json = load(_file);
    // Only an existing valid file is updated; unlike write, setEnabled never creates one.
    if (!json)
        return false;
    (*json)["enabled"] = on;
    // Other keys in the file are kept, in their order.
    return save(_file, *json);
}

bool FileProxySettings::write(const QString& file, bool enabled, const std::string& server)
{
    nlohmann::ordered_json json;
    json["enabled"] = enabled;
    json["server"] = server;
    return save(file, json);
}

std::unique_ptr<ProxySettings> proxySettingsForThisProcess()
{
    const char* file = std::getenv("KELN_PROXY_SETTINGS_FILE");
    // An empty variable counts as unset.
    if (file != nullptr && *file != '\0')
        return std::make_unique<FileProxySettings>(QString::fromLocal8Bit(file));
    return ProxySettings::forThisSystem();
}

} // namespace keln
