/*
 * Loads settings.json into one ordered JSON object and answers typed reads. A read falls back to a
 * per-key default when the value is missing or has another type. set changes memory only; save
 * serialises the whole object at the moment it is called and hands the text to the store's write
 * queue, swallowing file-system failures. Each value type has its own overload of set.
 */
#include "core/settings_store.hpp"

#include "core/app_paths.hpp"
#include "core/file_system_error.hpp"
#include "core/store_file.hpp"

#include <QHash>

namespace keln {
namespace {

using Json = nlohmann::ordered_json;

const QHash<QString, bool>& boolDefaults()
{
    using namespace settings_keys;
    // getBool falls back to false for any key missing from this table.
    static const QHash<QString, bool> table = {
        {killSwitch, false},       {autoConnect, false},         {launchAtStartup, false},
        {minimizeToTray, true},    {notifications, true},        {autoCheckUpdates, true},
        {autoRefreshSubscriptions, true}, {upgradeDismissed, false}, {manageSystemProxy, true},
        {lanAccess, true},         {blockAds, false},            {fragmentTls, false},
    };
    return table;
}

const QHash<QString, QString>& stringDefaults()
{
    using namespace settings_keys;
    // Only routingMode has a real default; the other keys read as empty text.
    static const QHash<QString, QString> table = {
        {routingMode, QStringLiteral("ruDirect")},
        {customDns, QString()},
        {tlsFragment, QString()},
        {lastLocation, QString()},
    };
    return table;
}

} // namespace

std::unique_ptr<SettingsStore> SettingsStore::load()
{
    std::unique_ptr<SettingsStore> store(new SettingsStore());
    if (const auto content = StoreFile::read(AppPaths::data(QString::fromLatin1(fileName)))) {
        // Parsing without exceptions turns malformed text into a value that is not an object, so a
        // damaged file leaves the store empty.
        Json parsed = Json::parse(content->begin(), content->end(), nullptr, false);
        if (parsed.is_object())
            store->_values = std::move(parsed);
    }
    return store;
}

QString SettingsStore::getString(const QString& key, const QString& fallback) const
{
    const auto it = _values.find(key.toStdString());
    // An empty string counts as missing. Example: after storing "" for routingMode, getString
    // returns "ruDirect".
    if (it == _values.end() || !it->is_string() || it->get_ref<const std::string&>().empty())
        return fallback;
    return QString::fromStdString(it->get<std::string>());
}

QString SettingsStore::getString(const QString& key) const
{
    // A key missing from the table gets an empty QString as its fallback.
    return getString(key, stringDefaults().value(key));
}

bool SettingsStore::getBool(const QString& key, bool fallback) const
{
    const auto it = _values.find(key.toStdString());
    return it != _values.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

bool SettingsStore::getBool(const QString& key) const
{
    return getBool(key, boolDefaults().value(key, false));
}

QStringList SettingsStore::getStringList(const QString& key) const
{
    QStringList items;
    const auto it = _values.find(key.toStdString());
    if (it == _values.end() || !it->is_array())
        return items;
    // Items that are not strings are skipped. Example: ["a", 3, "b"] reads as "a", "b".
    for (const Json& item : *it)
        if (item.is_string())
            items << QString::fromStdString(item.get<std::string>());
    return items;
}

bool SettingsStore::set(const QString& key, bool value)
{
    // Memory only; nothing reaches the file until save.
    _values[key.toStdString()] = value;
    return value;
}

QString SettingsStore::set(const QString& key, const QString& value)
{
    _values[key.toStdString()] = value.toStdString();
    return value;
}

QStringList SettingsStore::set(const QString& key, const QStringList& value)
{
    Json list = Json::array();
    for (const QString& item : value)
        list.push_back(item.toStdString());
    _values[key.toStdString()] = std::move(list);
    return value;
}

QFuture<void> SettingsStore::save()
{
    // The replace handler writes invalid UTF-8 as U+FFFD rather than letting dump throw.
    const QByteArray text = QByteArray::fromStdString(_values.dump(2, ' ', false, Json::error_handler_t::replace));
    const QString path = AppPaths::data(QString::fromLatin1(fileName));
    // Text and path are captured by value, so the queued write never reads _values again.
    return _writes.enqueue([text, path] {
        try {
            StoreFile::replace(path, text, QStringLiteral(".pending"));
        } catch (const FileSystemError&) {
            // The values stay in memory; the next save tries again.
        }
    });
}

bool SettingsStore::isUserBooleanKey(const QString& key)
{
    using namespace settings_keys;
    // Only these four keys pass; every other boolean must be set through its own path.
    return key == autoConnect || key == minimizeToTray || key == notifications || key == autoCheckUpdates;
}

} // namespace keln
