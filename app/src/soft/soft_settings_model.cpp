/*
 * Connects the settings screen to two stores: the theme and the reduced-motion flag live in
 * SoftPreferences, while automatic connection, the section switch and the diagnostic report go
 * through AppState. The changed signals of both sources feed this model's one changed signal. A
 * preference save that fails becomes a notice for the page rather than an error.
 */
#include "soft/soft_settings_model.hpp"

#include "core/soft_preferences.hpp"
#include "flows/report_redaction.hpp"
#include "state/app_state.hpp"

#include <QClipboard>
#include <QGuiApplication>

namespace keln {

SoftSettingsModel::SoftSettingsModel(AppState& state, SoftPreferences& preferences, QObject* parent)
    : QObject(parent), _state(state), _preferences(preferences)
{
    connect(&_state, &AppState::changed, this, &SoftSettingsModel::changed);
    connect(&_preferences, &SoftPreferences::changed, this, &SoftSettingsModel::changed);
}

QString SoftSettingsModel::theme() const { return SoftPreferences::themeName(_preferences.theme()); }
bool SoftSettingsModel::reduceMotion() const { return _preferences.reduceMotion(); }
bool SoftSettingsModel::autoConnect() const { return _state.autoConnect(); }
QString SoftSettingsModel::footer() const { return QStringLiteral("KELN VPN · " KELN_SOFT_VERSION); }

void SoftSettingsModel::chooseTheme(const QString& mode)
{
    // A theme name that themeNamed does not recognise yields no value, so nothing is saved and no
    // notice is sent.
    if (const auto wanted = SoftPreferences::themeNamed(mode))
        _preferences.setTheme(*wanted).onFailed(this, [this] { emit notice(QStringLiteral("Не удалось сохранить тему")); });
}

void SoftSettingsModel::setReduceMotion(bool value)
{
    _preferences.setReduceMotion(value).onFailed(
        this, [this] { emit notice(QStringLiteral("Не удалось сохранить настройку")); });
}

// Kept as a named boolean setting in the app state, not in the preferences.
void SoftSettingsModel::setAutoConnect(bool value) { _state.setBoolSetting(QStringLiteral("autoConnect"), value); }

void SoftSettingsModel::openSecurity() { _state.setSection(AppSection::security); }

QString SoftSettingsModel::redactedReport() const { return ReportRedaction::apply(_state.diagnosticReport()); }

void SoftSettingsModel::copyReport()
{
    // The redaction runs on every copy, so the clipboard gets the report as it stands at that
    // moment.
    QGuiApplication::clipboard()->setText(redactedReport());
    emit notice(QStringLiteral("Отчёт скопирован"));
}

} // namespace keln
