#pragma once
// The application root: creates the long-lived objects, loads them and tells
// the screens whether to show the start screen or the shell.
#include "core/soft_preferences.hpp"
#include "core/startup_steps.hpp"
#include "state/account_state.hpp"
#include "state/app_state.hpp"

#include <QJSValue>
#include <QObject>

#include <memory>

namespace keln {
namespace host {
class SystemAppearance;
}

class SoftHomeModel;
class SoftImportModel;
class SoftProfilesModel;
class SoftStatsModel;
class SoftHistoryModel;
class SoftSecurityModel;
class SoftSettingsModel;
class SoftAccountModel;
class SoftHelpModel;

class SoftAppRoot : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    Q_PROPERTY(bool dark READ dark NOTIFY changed)
    // The stored mode: "system", "light" or "dark".
    Q_PROPERTY(QString themeMode READ themeMode NOTIFY changed)
    // The brightness "system" stands for now.
    Q_PROPERTY(bool systemDark READ systemDark NOTIFY changed)
    Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY changed)
    // The system's accessibility setting that turns animations off.
    Q_PROPERTY(bool systemReducesMotion READ systemReducesMotion NOTIFY changed)
    Q_PROPERTY(QObject* appState READ appStateObject CONSTANT)
    Q_PROPERTY(QObject* home READ homeObject CONSTANT)
    Q_PROPERTY(QObject* importSheet READ importObject CONSTANT)
    Q_PROPERTY(QObject* profiles READ profilesObject CONSTANT)
    Q_PROPERTY(QObject* statistics READ statisticsObject CONSTANT)
    Q_PROPERTY(QObject* history READ historyObject CONSTANT)
    Q_PROPERTY(QObject* security READ securityObject CONSTANT)
    Q_PROPERTY(QObject* settings READ settingsObject CONSTANT)
    Q_PROPERTY(QObject* account READ accountObject CONSTANT)
    Q_PROPERTY(QObject* help READ helpObject CONSTANT)

public:
    explicit SoftAppRoot(QObject* parent = nullptr);
    // `account` brings the desktop link inbox and the browser, which the
    // account and help pages open their links with too.
    SoftAppRoot(AccountState::Parts account, QObject* parent);
    ~SoftAppRoot() override;

    bool loaded() const { return _loaded; }
    bool loading() const { return _steps->running(); }
    bool failed() const { return _steps->failed(); }
    bool dark() const;
    QString themeMode() const;
    bool systemDark() const;
    bool reduceMotion() const { return _preferences->reduceMotion(); }
    bool systemReducesMotion() const;

    AppState& appState() { return *_appState; }
    AccountState& accountState() { return *_accountState; }
    SoftPreferences& preferences() { return *_preferences; }
    QObject* appStateObject() const;
    QObject* homeObject() const;
    QObject* importObject() const;
    QObject* profilesObject() const;
    QObject* statisticsObject() const;
    QObject* historyObject() const;
    QObject* securityObject() const;
    QObject* settingsObject() const;
    QObject* accountObject() const;
    QObject* helpObject() const;

    // Loads what has not loaded yet; nothing while a load runs ("Повторить").
    Q_INVOKABLE void load();
    // Stores the theme mode; the screens change at once, `done(ok)` follows
    // the write. An unknown mode is not stored and fails.
    Q_INVOKABLE void saveTheme(const QString& mode, const QJSValue& done);

signals:
    void changed();

private:
    std::unique_ptr<SoftPreferences> _preferences;
    std::unique_ptr<host::SystemAppearance> _system;
    std::unique_ptr<AppState> _appState;
    // After the application state, which receives its catalogue.
    std::unique_ptr<AccountState> _accountState;
    std::unique_ptr<SoftHomeModel> _home;
    std::unique_ptr<SoftImportModel> _import;
    std::unique_ptr<SoftProfilesModel> _profiles;
    std::unique_ptr<SoftStatsModel> _statistics;
    std::unique_ptr<SoftHistoryModel> _history;
    std::unique_ptr<SoftSecurityModel> _security;
    std::unique_ptr<SoftSettingsModel> _settings;
    std::unique_ptr<SoftAccountModel> _account;
    std::unique_ptr<SoftHelpModel> _help;
    StartupSteps* _steps;
    bool _loaded = false;
};

} // namespace keln
