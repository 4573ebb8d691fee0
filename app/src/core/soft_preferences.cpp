/*
 * Holds the interface's theme and reduced-motion choice and loads them once from soft-ui.json.
 * Each setter stores the value, emits changed at once and then writes the whole small file through
 * a write queue. Unlike the settings store, a write failure is not caught here; the header says it
 * reaches the caller through the returned future.
 */
#include "core/soft_preferences.hpp"

#include "core/app_paths.hpp"
#include "core/store_file.hpp"

#include <nlohmann/json.hpp>

namespace keln {
namespace {

using Json = nlohmann::ordered_json;

SoftPreferences::ThemeMode themeFromName(const Json& value)
{
    // A non-string value, or an unknown name, falls back to dark, the same as the member default.
    if (!value.is_string())
        return SoftPreferences::ThemeMode::dark;
    return SoftPreferences::themeNamed(QString::fromStdString(value.get<std::string>()))
        .value_or(SoftPreferences::ThemeMode::dark);
}

} // namespace

SoftPreferences::SoftPreferences(QObject* parent) : QObject(parent) {}

std::optional<SoftPreferences::ThemeMode> SoftPreferences::themeNamed(const QString& name)
{
    for (const ThemeMode mode : {ThemeMode::system, ThemeMode::light, ThemeMode::dark}) {
        // The comparison is exact, so "Dark" matches no mode.
        if (themeName(mode) == name)
            return mode;
    }
    return std::nullopt;
}

QString SoftPreferences::themeName(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::system: return QStringLiteral("system");
    case ThemeMode::light: return QStringLiteral("light");
    case ThemeMode::dark: return QStringLiteral("dark");
    }
    return QStringLiteral("dark");
}

void SoftPreferences::load()
{
    const auto content = StoreFile::read(AppPaths::data(QString::fromLatin1(fileName)));
    if (!content)
        return;
    const Json parsed = Json::parse(content->begin(), content->end(), nullptr, false);
    if (!parsed.is_object())
        return;
    // Both values are overwritten from the file, so a missing key resets that value to its
    // default. reduceMotion is true only when it is stored as a boolean true.
    _theme = themeFromName(parsed.contains("theme") ? parsed["theme"] : Json());
    _reduceMotion = parsed.contains("reduceMotion") && parsed["reduceMotion"].is_boolean()
        && parsed["reduceMotion"].get<bool>();
    // Reached only when the file parsed as an object; every earlier return leaves the defaults
    // unannounced.
    emit changed();
}

QFuture<void> SoftPreferences::setTheme(ThemeMode mode)
{
    _theme = mode;
    // The interface updates even if the following save fails.
    emit changed();
    return save();
}

QFuture<void> SoftPreferences::setReduceMotion(bool value)
{
    _reduceMotion = value;
    emit changed();
    return save();
}

QFuture<void> SoftPreferences::save()
{
    Json document = Json::object();
    document["theme"] = themeName(_theme).toStdString();
    document["reduceMotion"] = _reduceMotion;
    // Written compactly; only these two keys are ever stored.
    const QByteArray text = QByteArray::fromStdString(document.dump());
    const QString path = AppPaths::data(QString::fromLatin1(fileName));
    // Replaced whole like the settings, so a crash never leaves half a file.
    return _writes.enqueue([text, path] { StoreFile::replace(path, text, QStringLiteral(".pending")); });
}

} // namespace keln
