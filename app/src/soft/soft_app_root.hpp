#pragma once
// The application root: creates the long-lived objects, loads them and tells
// the screens whether to show the start screen or the shell.
#include "core/soft_preferences.hpp"
#include "core/startup_steps.hpp"

#include <QObject>

#include <memory>

namespace keln {

class AppState;
class SoftHomeModel;

class SoftAppRoot : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    Q_PROPERTY(bool dark READ dark NOTIFY changed)
    Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY changed)
    Q_PROPERTY(QObject* appState READ appStateObject CONSTANT)
    Q_PROPERTY(QObject* home READ homeObject CONSTANT)

public:
    explicit SoftAppRoot(QObject* parent = nullptr);
    ~SoftAppRoot() override;

    bool loaded() const { return _loaded; }
    bool loading() const { return _steps->running(); }
    bool failed() const { return _steps->failed(); }
    bool dark() const;
    bool reduceMotion() const { return _preferences->reduceMotion(); }

    AppState& appState() { return *_appState; }
    SoftPreferences& preferences() { return *_preferences; }
    QObject* appStateObject() const;
    QObject* homeObject() const;

    // Loads what has not loaded yet; nothing while a load runs ("Повторить").
    Q_INVOKABLE void load();
    Q_INVOKABLE void setDark(bool dark);

signals:
    void changed();
    void notice(const QString& text);

private:
    std::unique_ptr<SoftPreferences> _preferences;
    std::unique_ptr<AppState> _appState;
    std::unique_ptr<SoftHomeModel> _home;
    StartupSteps* _steps;
    bool _loaded = false;
};

} // namespace keln
