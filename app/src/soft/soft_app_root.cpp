/*
 * Builds the long-lived objects in member order, funnels their change signals into the root's
 * single `changed`, and registers the two start-up steps that `load` runs. Page models get
 * references to the preferences and the application state. The account and help models get the
 * deployment's data and the caller's URL opener. The account session is restored only after the
 * application state initializes, and is resumed on later returns to the foreground. The destructor
 * disposes the account state before the application state.
 */
#include "soft/soft_app_root.hpp"

#include "soft/soft_account_model.hpp"
#include "soft/soft_help_model.hpp"
#include "soft/soft_home_model.hpp"
#include "soft/soft_import_model.hpp"
#include "soft/soft_history_model.hpp"
#include "soft/soft_profiles_model.hpp"
#include "soft/soft_security_model.hpp"
#include "soft/soft_settings_model.hpp"
#include "soft/soft_stats_model.hpp"
#include "state/app_state.hpp"

#include "system_appearance.hpp" // the host's window service

#include <QGuiApplication>

namespace keln {

SoftAppRoot::SoftAppRoot(QObject* parent) : SoftAppRoot(AccountState::Parts::withDefaults({}, {}), parent) {}

// Members are initialized in header declaration order; the models dereference `_appState`,
// `_preferences` and `_accountState`, so those must stay declared above them.
SoftAppRoot::SoftAppRoot(AccountState::Parts account, QObject* parent)
    : QObject(parent)
    , _preferences(std::make_unique<SoftPreferences>())
    , _system(std::make_unique<host::SystemAppearance>())
    , _appState(std::make_unique<AppState>())
    , _accountState(std::make_unique<AccountState>(account))
    , _home(std::make_unique<SoftHomeModel>(*_appState))
    , _import(std::make_unique<SoftImportModel>(*_appState))
    , _profiles(std::make_unique<SoftProfilesModel>(*_appState))
    , _statistics(std::make_unique<SoftStatsModel>(*_appState))
    , _history(std::make_unique<SoftHistoryModel>(*_appState))
    , _security(std::make_unique<SoftSecurityModel>(*_appState))
    , _settings(std::make_unique<SoftSettingsModel>(*_appState, *_preferences))
    , _account(std::make_unique<SoftAccountModel>(
          *_accountState, QString::fromStdString(Deployment::current().siteOrigin), account.openUrl))
    , _help(std::make_unique<SoftHelpModel>(Deployment::current(), account.openUrl))
    , _steps(new StartupSteps(this))
{
    // Loads synchronously and hands back an already finished future, so StartupSteps treats it
    // like the asynchronous step.
    _steps->add(QStringLiteral("preferences"), [this] {
        _preferences->load();
        return QtFuture::makeReadyFuture();
    });
    _steps->add(QStringLiteral("application state"), [this] {
        // The account session starts once the application state has loaded;
        // start-up never waits for the maker's server.
        return _appState->initialize().then(this, [this] { _accountState->restore(); });
    });
    _accountState->bindCatalogue(_appState.get());

    connect(_preferences.get(), &SoftPreferences::changed, this, &SoftAppRoot::changed);
    connect(_system.get(), &host::SystemAppearance::changed, this, &SoftAppRoot::changed);
    connect(_steps, &StartupSteps::changed, this, [this] {
        // Once the shell is up it stays, whatever happens later.
        if (_steps->finished())
            _loaded = true;
        // Emitted on every step change, not only at the end, so `loading` and `failed` update
        // while steps run.
        emit changed();
    });
    // The foreground flag follows every application-state change, but resume is asked for only
    // once `_loaded` is set, so activation during start-up cannot start the account session before
    // restore.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        _appState->setForeground(state == Qt::ApplicationActive);
        if (state == Qt::ApplicationActive && _loaded)
            _accountState->resume();
    });
}

SoftAppRoot::~SoftAppRoot()
{
    _accountState->dispose();
    _appState->dispose();
}

bool SoftAppRoot::dark() const
{
    // All three modes are handled here; the final `return true` is reached only for a value
    // outside them.
    switch (_preferences->theme()) {
    case SoftPreferences::ThemeMode::dark: return true;
    case SoftPreferences::ThemeMode::light: return false;
    case SoftPreferences::ThemeMode::system: return systemDark();
    }
    return true;
}

QString SoftAppRoot::themeMode() const { return SoftPreferences::themeName(_preferences->theme()); }
bool SoftAppRoot::systemDark() const { return _system->dark(); }
bool SoftAppRoot::systemReducesMotion() const { return _system->reducesMotion(); }

QObject* SoftAppRoot::appStateObject() const
{
    return _appState.get();
}

QObject* SoftAppRoot::homeObject() const
{
    return _home.get();
}

QObject* SoftAppRoot::importObject() const
{
    return _import.get();
}

QObject* SoftAppRoot::profilesObject() const
{
    return _profiles.get();
}

QObject* SoftAppRoot::statisticsObject() const
{
    return _statistics.get();
}

QObject* SoftAppRoot::historyObject() const
{
    return _history.get();
}

QObject* SoftAppRoot::securityObject() const
{
    return _security.get();
}

QObject* SoftAppRoot::settingsObject() const
{
    return _settings.get();
}

QObject* SoftAppRoot::accountObject() const
{
    return _account.get();
}

QObject* SoftAppRoot::helpObject() const
{
    return _help.get();
}

void SoftAppRoot::load()
{
    _steps->run();
}

void SoftAppRoot::saveTheme(const QString& mode, const QJSValue& done)
{
    const auto report = [done](bool ok) {
        QJSValue callback = done;
        if (callback.isCallable())
            callback.call({QJSValue(ok)});
    };
    // An unknown name such as "night" gives no mode, so `done(false)` runs and nothing is written.
    const std::optional<SoftPreferences::ThemeMode> wanted = SoftPreferences::themeNamed(mode);
    if (!wanted) {
        report(false);
        return;
    }
    // Both continuations run in this object's context, so Qt drops them if the root is destroyed
    // before the write completes.
    _preferences->setTheme(*wanted).then(this, [report] { report(true); }).onFailed(this, [report] { report(false); });
}

} // namespace keln
