#include "tray_icon.hpp"

#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace keln::host {

TrayIcon::TrayIcon(QObject* parent)
    : QObject(parent)
    , _menu(std::make_unique<QMenu>())
    , _icon(new QSystemTrayIcon(this))
{
    _icon->setContextMenu(_menu.get());
    connect(_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            emit activated();
    });
}

TrayIcon::~TrayIcon() = default;

bool TrayIcon::isAvailable()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayIcon::setIcon(const QString& resource)
{
    // Read with its format named: from a file name alone Qt loads every image
    // format plugin to guess the format, during start-up.
    QImageReader reader(resource, QFileInfo(resource).suffix().toLatin1());
    reader.setAutoDetectImageFormat(false);
    _icon->setIcon(QIcon(QPixmap::fromImage(reader.read())));
}

void TrayIcon::setToolTip(const QString& text)
{
    _icon->setToolTip(text);
}

void TrayIcon::setMenu(const QVector<TrayMenuEntry>& entries)
{
    _menu->clear();
    for (const TrayMenuEntry& entry : entries) {
        QAction* action = _menu->addAction(entry.label);
        action->setEnabled(entry.enabled);
        // Queued: what the entry does may rebuild this menu, which deletes
        // the action still emitting.
        connect(
            action, &QAction::triggered, this, [this, key = entry.key] { emit menuEntryChosen(key); },
            Qt::QueuedConnection);
    }
}

void TrayIcon::show()
{
    _icon->show();
}

void TrayIcon::hide()
{
    _icon->hide();
}

bool TrayIcon::isVisible() const
{
    return _icon->isVisible();
}

} // namespace keln::host
