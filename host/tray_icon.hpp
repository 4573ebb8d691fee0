#pragma once
// The tray-icon service: an icon in the notification area with a tooltip and
// a menu of named entries.
#include <QObject>
#include <QString>
#include <QVector>

#include <memory>

class QMenu;
class QSystemTrayIcon;

namespace keln::host {

struct TrayMenuEntry {
    QString key;
    QString label;
    bool enabled = true;
};

class TrayIcon : public QObject {
    Q_OBJECT
public:
    explicit TrayIcon(QObject* parent = nullptr);
    ~TrayIcon() override;

    // False where the desktop has no notification area.
    static bool isAvailable();

    void setIcon(const QString& resource);
    void setToolTip(const QString& text);
    void setMenu(const QVector<TrayMenuEntry>& entries);
    void show();
    void hide();
    bool isVisible() const;

signals:
    // A click on the icon itself.
    void activated();
    void menuEntryChosen(const QString& key);

private:
    std::unique_ptr<QMenu> _menu;
    QSystemTrayIcon* _icon;
};

} // namespace keln::host
