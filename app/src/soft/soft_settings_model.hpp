#pragma once
// The settings screen: theme, reduced motion, automatic connection and the
// redacted diagnostic report.
#include <QObject>
#include <QString>

namespace keln {

class AppState;
class SoftPreferences;

class SoftSettingsModel : public QObject {
    Q_OBJECT
    // "system", "light" or "dark".
    Q_PROPERTY(QString theme READ theme NOTIFY changed)
    Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY changed)
    Q_PROPERTY(bool autoConnect READ autoConnect NOTIFY changed)
    Q_PROPERTY(QString footer READ footer CONSTANT)

public:
    SoftSettingsModel(AppState& state, SoftPreferences& preferences, QObject* parent = nullptr);

    QString theme() const;
    bool reduceMotion() const;
    bool autoConnect() const;
    QString footer() const;

    // Saved even when it is the current one.
    Q_INVOKABLE void chooseTheme(const QString& mode);
    Q_INVOKABLE void setReduceMotion(bool value);
    Q_INVOKABLE void setAutoConnect(bool value);
    Q_INVOKABLE void openSecurity();
    // "Скопировать отчёт": the engine's report without addresses and keys,
    // on the clipboard.
    Q_INVOKABLE void copyReport();
    // What copyReport puts on the clipboard.
    QString redactedReport() const;

signals:
    void changed();
    void notice(const QString& text);

private:
    AppState& _state;
    SoftPreferences& _preferences;
};

} // namespace keln
