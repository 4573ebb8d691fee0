#pragma once
// The protection screen: routing mode and local-network access.
#include <QObject>
#include <QString>
#include <QVariantList>

namespace keln {

class AppState;

class SoftSecurityModel : public QObject {
    Q_OBJECT
    // Each: key ("everything", "ruDirect"), title; in the screen's order.
    Q_PROPERTY(QVariantList modes READ modes CONSTANT)
    Q_PROPERTY(QString mode READ mode NOTIFY changed)
    Q_PROPERTY(bool lanAccess READ lanAccess NOTIFY changed)

public:
    explicit SoftSecurityModel(AppState& state, QObject* parent = nullptr);

    QVariantList modes() const;
    QString mode() const;
    bool lanAccess() const;

    // Store the routing with only this changed (reconnecting when connected);
    // an unknown or empty mode is ignored.
    Q_INVOKABLE void chooseMode(const QString& key);
    Q_INVOKABLE void setLanAccess(bool value);
    // "Настройки Android": the desktop has no such settings.
    Q_INVOKABLE void openAndroidSettings();

signals:
    void changed();
    void notice(const QString& text);

private:
    AppState& _state;
};

} // namespace keln
