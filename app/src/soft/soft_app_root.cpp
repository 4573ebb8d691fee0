#include "soft/soft_app_root.hpp"

#include "soft/soft_home_model.hpp"
#include "soft/soft_import_model.hpp"
#include "soft/soft_history_model.hpp"
#include "soft/soft_profiles_model.hpp"
#include "soft/soft_security_model.hpp"
#include "soft/soft_settings_model.hpp"
#include "soft/soft_stats_model.hpp"
#include "state/app_state.hpp"

#include <QGuiApplication>
#include <QPalette>

namespace keln {
namespace {

// Qt of this generation reports no colour scheme; a dark window colour in the
// system palette means the desktop is dark.
bool systemIsDark()
{
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

} // namespace

SoftAppRoot::SoftAppRoot(QObject* parent) : SoftAppRoot(AccountState::Parts::withDefaults({}, {}), parent) {}

SoftAppRoot::SoftAppRoot(AccountState::Parts account, QObject* parent)
    : QObject(parent)
    , _preferences(std::make_unique<SoftPreferences>())
    , _appState(std::make_unique<AppState>())
    , _accountState(std::make_unique<AccountState>(std::move(account)))
    , _home(std::make_unique<SoftHomeModel>(*_appState))
    , _import(std::make_unique<SoftImportModel>(*_appState))
    , _profiles(std::make_unique<SoftProfilesModel>(*_appState))
    , _statistics(std::make_unique<SoftStatsModel>(*_appState))
    , _history(std::make_unique<SoftHistoryModel>(*_appState))
    , _security(std::make_unique<SoftSecurityModel>(*_appState))
    , _settings(std::make_unique<SoftSettingsModel>(*_appState, *_preferences))
    , _steps(new StartupSteps(this))
{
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
    connect(_steps, &StartupSteps::changed, this, [this] {
        // Once the shell is up it stays, whatever happens later.
        if (_steps->finished())
            _loaded = true;
        emit changed();
    });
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
    switch (_preferences->theme()) {
    case SoftPreferences::ThemeMode::dark: return true;
    case SoftPreferences::ThemeMode::light: return false;
    case SoftPreferences::ThemeMode::system: return systemIsDark();
    }
    return true;
}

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

void SoftAppRoot::load()
{
    _steps->run();
}

void SoftAppRoot::setDark(bool dark)
{
    _preferences->setTheme(dark ? SoftPreferences::ThemeMode::dark : SoftPreferences::ThemeMode::light)
        .onFailed(this, [this] { emit notice(QStringLiteral("Не удалось сохранить тему")); });
}

} // namespace keln
